#include "formats/pds4/PDS4File.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

std::string FindPDS4File(const std::string& labelPath, const std::string& fileName) {
    // A label names files beside it; a path in file_name would reach elsewhere.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos)
        return {};
    const fs::path dir = fs::path(labelPath).parent_path();
    const fs::path exact = dir / fileName;
    if (IsRegularFile(exact))
        return exact.string();
    // Archives copied from other hosts often change the case of names.
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, fileName) && IsRegularFile(it->path()))
            return (dir / name).string();
    }
    return {};
}

std::string FindPDS4LabelFor(const std::string& dataPath) {
    const fs::path p(dataPath);
    const std::string stem = p.stem().string();
    if (stem.empty())
        return {};
    return FindPDS4File(dataPath, stem + ".xml");
}

bool LooksLikeXml(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    const size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '<';
}

CPDS4Result ReadPDS4LabelFile(const std::string& labelPath, CPDS4Product& product) {
    product = CPDS4Product{};
    const auto closer = [](std::FILE* f) { std::fclose(f); };
    std::unique_ptr<std::FILE, decltype(closer)> f(std::fopen(labelPath.c_str(), "rb"), closer);
    if (!f)
        return {EPDS4Read::NotXml, "the label cannot be read"};
    std::error_code ec;
    const auto size = fs::file_size(labelPath, ec);
    if (ec)
        return {EPDS4Read::NotXml, "the label cannot be read"};
    if (size > kMaxPDS4LabelBytes)
        return {EPDS4Read::NotXml,
                "the label is larger than " + std::to_string(kMaxPDS4LabelBytes >> 20) + " MB"};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return {EPDS4Read::NotXml, "the label cannot be read"};
    return ReadPDS4Label(bytes, product);
}
