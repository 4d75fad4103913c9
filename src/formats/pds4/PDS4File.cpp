#include "formats/pds4/PDS4File.h"

#include "platform/File.h"
#include "raster/RasterFormat.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

std::string FindPDS4File(const std::string& labelPath, const std::string& fileName,
                         std::string* pLeadsOutside) {
    // A PDS4 file_name is a plain name: the file lies beside its label, a path would reach elsewhere.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos)
        return {};
    return FindFileBeside(labelPath, fileName, pLeadsOutside);
}

std::string FindPDS4LabelFor(const std::string& dataPath) {
    const fs::path p(dataPath);
    const std::string stem = p.stem().string();
    if (stem.empty())
        return {};
    if (std::string label = FindPDS4File(dataPath, stem + ".xml"); !label.empty())
        return label;
    return FindPDS4File(dataPath, stem + ".lblx");
}

bool LooksLikeXml(std::string_view head) {
    // UTF-16 labels start with their byte-order mark and "<" in either byte order.
    if (head.substr(0, 4) == std::string_view("\xFF\xFE<\0", 4) ||
        head.substr(0, 4) == std::string_view("\xFE\xFF\0<", 4))
        return true;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    const size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '<';
}

CPDS4Result ReadPDS4LabelFile(const std::string& labelPath, CPDS4Product& product) {
    product = CPDS4Product{};
    // Only a regular file is read: a FIFO or device named like a label must not block the open.
    std::string reason;
    const CStdioFile f = OpenRegularFile(labelPath, &reason);
    if (!f)
        return {EPDS4Read::NotXml,
                reason.empty() ? "The label cannot be read" : "The label cannot be read: " + reason};
    std::error_code ec;
    const auto size = fs::file_size(labelPath, ec);
    if (ec)
        return {EPDS4Read::NotXml, "The label cannot be read"};
    if (size > kMaxPDS4LabelBytes)
        return {EPDS4Read::NotXml,
                "The label is larger than " + std::to_string(kMaxPDS4LabelBytes >> 20) + " MB"};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return {EPDS4Read::NotXml, "The label cannot be read"};
    return ReadPDS4Label(bytes, product);
}
