// PDS4 products on disk: the label file read whole, the data files it names found beside it, and the
// label that lies beside a data file.
#pragma once

#include "formats/pds4/PDS4Label.h"

#include <string>
#include <string_view>

// Labels larger than this are refused before they are read (real ones stay far below a megabyte).
inline constexpr size_t kMaxPDS4LabelBytes = 64u << 20;

// The file called fileName in the directory of labelPath (FindFileBeside: exactly, else without regard
// to case), as an absolute path. Empty when there is none, or the name is not a plain file name.
std::string FindPDS4File(const std::string& labelPath, const std::string& fileName,
                         std::string* pLeadsOutside = nullptr);

// The label NAME.xml beside the data file NAME.EXT (found as FindPDS4File does), or empty.
std::string FindPDS4LabelFor(const std::string& dataPath);

// TRUE when the bytes start like an XML document (a byte-order mark, blanks, then "<"; UTF-16 too).
bool LooksLikeXml(std::string_view head);

// Reads the label file and its arrays (ReadPDS4Label). A file that cannot be read is NotXml with the
// reason.
CPDS4Result ReadPDS4LabelFile(const std::string& labelPath, CPDS4Product& product);
