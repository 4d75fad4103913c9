#include "files/TreeWalk.h"

#include "files/Navigation.h"
#include "files/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Cuts at the last dot, so A.B.IMG and A.B.LBL share the stem A.B.
std::string Stem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A label that may stand apart from its data: PDS3 (.lbl) or PDS4 (.xml, .lblx).
bool IsDetachedLabel(const std::string& name) {
    const std::string ext = PathExtension(name);
    return strcasecmp(ext.c_str(), "lbl") == 0 || strcasecmp(ext.c_str(), "xml") == 0 ||
           strcasecmp(ext.c_str(), "lblx") == 0;
}

// The stem with ASCII letters in lower case, as strcasecmp compares them.
std::string FoldedStem(const std::string& name) {
    std::string s = Stem(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Drops NAME.LBL (or NAME.XML) when another file of the level, no label itself, is NAME.EXT. One set of
// the other files' stems: a level of 100 000 labels is paired in linear time, not by comparing each
// label with every file.
void DropPairedLabels(std::vector<std::string>& files) {
    std::unordered_set<std::string> dataStems;
    for (const std::string& name : files)
        if (!IsDetachedLabel(name))
            dataStems.insert(FoldedStem(name));
    if (dataStems.empty())
        return;
    std::vector<std::string> kept;
    kept.reserve(files.size());
    for (std::string& name : files)
        if (!IsDetachedLabel(name) || !dataStems.count(FoldedStem(name)))
            kept.push_back(std::move(name));
    files = std::move(kept);
}

void WalkDirectory(const std::string& root, const std::string& rootName,
                   const std::function<bool(const std::string&)>& keep, std::vector<CWalkItem>& items) {
    // Pre-order with an explicit stack of (directory, its name below the output folder).
    std::vector<std::pair<std::string, std::string>> pending{{root, rootName}};
    std::vector<std::string> files, subdirs;
    while (!pending.empty()) {
        // The pair is moved out before pop_back destroys it and before the pushes below can
        // reallocate the stack.
        auto [dir, rel] = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        if (!ListLevel(dir, keep, files, subdirs, ec))
            items.push_back({dir.empty() ? "/" : dir, rel, ec.message()});
        DropPairedLabels(files);
        const std::string prefix = rel.empty() ? std::string() : rel + "/";
        for (const std::string& name : files)
            items.push_back({dir + "/" + name, prefix + name, {}});
        // Pushed in reverse so that the first name ends on top: with A and B, A and what lies
        // below it come out before B.
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
            pending.emplace_back(dir + "/" + *it, prefix + *it);
    }
}

} // namespace

std::string WholePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path.empty() ? std::string("/") : path, ec);
    std::string s = (ec ? fs::path(path) : p).lexically_normal().string();
    // The root ends as the empty text, so that dir + "/" + name gives "/name" and not "//name".
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

std::vector<CWalkItem> CollectWalk(const std::vector<std::string>& paths,
                                   const std::function<bool(const std::string&)>& keep) {
    std::vector<CWalkItem> items;
    // A path given twice ("vol ./vol") is walked once, so its files are converted once.
    std::unordered_set<std::string> given;
    for (const std::string& arg : paths) {
        const std::string whole = WholePath(arg);
        if (!given.insert(whole).second)
            continue;
        std::error_code ec;
        const fs::file_status st = fs::status(whole.empty() ? std::string("/") : whole, ec);
        if (fs::is_directory(st)) {
            WalkDirectory(whole, PathFileName(whole), keep, items);
        } else if (!fs::exists(st)) {
            items.push_back({arg, PathFileName(whole), ec ? ec.message() : std::strerror(ENOENT)});
        } else if (keep(PathFileName(whole))) {
            // A file named on the command line is taken as it is; the open tells what is wrong with it.
            items.push_back({whole, PathFileName(whole), {}});
        }
    }
    return items;
}
