// The hook by which a format reader is asked to take a file (see RasterLayout.h for how a format
// plugs in). The list of readers and the search through it stand above, in formats/Formats.h.
#pragma once

#include "raster/RasterLayout.h"
#include "raster/RasterSource.h"

#include <memory>
#include <string>
#include <vector>

class CRasterFormat {
public:
    virtual ~CRasterFormat() = default;
    // "pds3", "vicar", "pds4": the `format` member of the CLI's JSON.
    virtual const char* GetName() const = 0;
    // Cheap test: the path (absolute) and the file's first bytes (up to kProbeBytes, fewer for short
    // files). May look for a label file beside the path.
    virtual bool Accepts(const std::string& path, const std::string& head) const = 0;
    // Reads the label; throws CRasterError with the user's message when the file cannot be shown.
    virtual RasterLayout ReadLayout(const std::string& path, const std::string& head) const = 0;
    // Products that hold several images (PDS4 arrays, RasterLayout::m_vecArrays): the layout of image
    // nArray, 0-based; CRasterError when there is no such image.
    virtual RasterLayout ReadArrayLayout(const std::string& path, const std::string& head, int nArray) const;

    // The source of the layout's values (raster/RasterSource.h): by default the whole raster in memory
    // when its values fit in wholeBelowBytes, else line records read on demand. Readers whose values
    // are not raw bytes (tiles, codestreams) return their own.
    virtual std::shared_ptr<IRasterSource> OpenSource(const RasterLayout& layout,
                                                      uint64_t wholeBelowBytes) const;

    static constexpr size_t kProbeBytes = 4096;
};

// The first bytes of a file, for Accepts(); empty when it cannot be read.
std::string ReadProbeBytes(const std::string& path);

// A file named by a label, looked up in the label's directory: the exact name first, then without
// regard to case (archives copied from CD-ROM change the case of names). Empty when neither exists, and
// for a name that would leave the label's folder (absolute, or with a ".." step), and for a file that
// leads out of it through a symbolic link (of the file or of a folder on the way): the file, all links
// followed, must lie in the label's folder or below it, that folder too taken with its links followed
// (so a label reached through a linked folder finds its data beside the folder's real place). The path
// returned is the file with its links followed, so that what is read is what was checked. When the file
// leads outside, or is there but no regular file (a device, a FIFO, a folder), *pLeadsOutside (if
// given) gets the user's message.
std::string FindFileBeside(const std::string& labelPath, const std::string& name,
                           std::string* pLeadsOutside = nullptr);
// FALSE for a name that would leave the label's folder: absolute, or with a ".." step.
bool NameStaysBeside(const std::string& name);

// The path made absolute and normal, as the layout records it.
std::string AbsolutePath(const std::string& path);
