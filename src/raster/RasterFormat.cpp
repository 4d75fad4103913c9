#include "raster/RasterFormat.h"

#include "platform/File.h"
#include "raster/Raster.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>

std::string ReadProbeBytes(const std::string& path) {
    return ReadFileHead(path, CRasterFormat::kProbeBytes);
}

RasterLayout CRasterFormat::ReadArrayLayout(const std::string& path, const std::string& head,
                                            int nArray) const {
    if (nArray != 0)
        throw CRasterError("The file holds one image, no array " + std::to_string(nArray + 1));
    return ReadLayout(path, head);
}

std::shared_ptr<IRasterSource> CRasterFormat::OpenSource(const RasterLayout& layout,
                                                         uint64_t wholeBelowBytes) const {
    return OpenRasterSource(layout, wholeBelowBytes);
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool NameStaysBeside(const std::string& name) {
    // The name comes from the file being opened: it may reach into the label's folder and below, never
    // out of it (an absolute name, or a ".." step, would let a label show any file on the disk).
    const std::filesystem::path asked(name);
    if (asked.is_absolute())
        return false;
    for (const auto& part : asked)
        if (part == "..")
            return false;
    return true;
}

namespace {

// The found file with its links followed, when it lies in the label's folder (links followed) or below.
std::string Beside(const std::filesystem::path& dir, const std::filesystem::path& found,
                   const std::string& name, std::string* pLeadsOutside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path realDir = fs::canonical(dir.empty() ? fs::path(".") : dir, ec);
    if (ec)
        return {};
    const fs::path real = fs::canonical(found, ec);
    if (ec)
        return {};
    const std::string d = realDir.string(), r = real.string();
    if (r.size() > d.size() && r.compare(0, d.size(), d) == 0 && (d == "/" || r[d.size()] == '/'))
        return r;
    if (pLeadsOutside)
        *pLeadsOutside = "The data file " + name + " leads outside the label's folder (to " + r + ")";
    return {};
}

} // namespace

std::string FindFileBeside(const std::string& labelPath, const std::string& name,
                           std::string* pLeadsOutside) {
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    if (!NameStaysBeside(name))
        return {};
    const fs::path dir = fs::path(labelPath).parent_path();
    std::error_code ec;
    const fs::path exact = dir / name;
    if (fs::is_regular_file(exact, ec))
        return Beside(dir, exact, name, pLeadsOutside);
    // There, but no file to read (a device, a FIFO, a folder): said so, not taken for missing.
    if (struct stat st{}; stat(exact.c_str(), &st) == 0) {
        if (!Beside(dir, exact, name, pLeadsOutside).empty() && pLeadsOutside)
            *pLeadsOutside = "The data file " + name + ": " + NonRegularReason(st.st_mode);
        return {};
    }
    // Only the file-name part is matched without regard to case.
    const fs::path named(name);
    const fs::path where = dir / named.parent_path();
    const std::string leaf = named.filename().string();
    for (fs::directory_iterator it(where.empty() ? fs::path(".") : where, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() == leaf.size() && strcasecmp(entry.c_str(), leaf.c_str()) == 0 &&
            it->is_regular_file(ec))
            return Beside(dir, it->path(), name, pLeadsOutside);
    }
    return {};
}
