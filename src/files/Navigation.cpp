#include "files/Navigation.h"

#include "files/Path.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// ASCII case folding only: the order must not depend on the user's locale.
unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// dir "" is the root, so its listing is "/".
fs::path ListingPath(const std::string& dir) {
    return fs::path(dir.empty() ? std::string("/") : dir);
}

bool IsHidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Extension as PathExtension takes it: the text after the last "."; empty when there is none.
std::string NameExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FoldName(const std::string& name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(Fold(c));
    return folded;
}

template <class Keep> std::vector<std::string> ListSorted(const std::string& dir, Keep keep) {
    std::vector<std::string> names, folded;
    std::error_code ec;
    fs::directory_iterator it(ListingPath(dir), ec);
    if (!ec) {
        for (fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            std::string name = it->path().filename().string();
            if (!IsHidden(name) && keep(*it, name)) {
                folded.push_back(FoldName(name));
                names.push_back(std::move(name));
            }
        }
    }
    // A directory that cannot be listed counts as empty. The list is sorted once (stepping through tens
    // of thousands of files must not wait on an insertion sort), by index over the folded names so the
    // sort compares plain strings and moves only numbers; std::string orders bytes as unsigned, as
    // NameLess does.
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int c = folded[a].compare(folded[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (size_t i : order)
        sorted.push_back(std::move(names[i]));
    return sorted;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir + "/" + name;
}

// The deepest last descendant of dir (dir itself when it has no subdirectories): the directory the
// backward walk enters a subtree at.
std::string DeepestLast(std::string dir) {
    for (;;) {
        std::vector<std::string> subdirs = ListDirectories(dir);
        if (subdirs.empty())
            return dir;
        dir = Join(dir, subdirs.back());
    }
}

} // namespace

bool NameLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char fa = Fold(a[i]), fb = Fold(b[i]);
        if (fa != fb)
            return fa < fb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal but for case: by character code, upper case first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& ext) {
    return ListSorted(dir, [&](const fs::directory_entry& entry, const std::string& name) {
        if (!EqualNoCase(NameExtension(name), ext))
            return false;
        std::error_code ec;
        return entry.is_regular_file(ec);
    });
}

std::vector<std::string> ListDirectories(const std::string& dir) {
    return ListSorted(dir, [](const fs::directory_entry& entry, const std::string&) {
        std::error_code ec;
        return !entry.is_symlink(ec) && entry.is_directory(ec);
    });
}

std::optional<size_t> StepInList(const std::vector<std::string>& list, const std::string& name,
                                 int nDirection) {
    if (list.empty())
        return std::nullopt;
    // Exact first, so two names that differ only in case cannot send the step back to the first of them.
    auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end())
        it = std::find_if(list.begin(), list.end(),
                          [&](const std::string& s) { return EqualNoCase(s, name); });
    if (it == list.end())
        return nDirection == 0 ? 0 : list.size() - 1;
    size_t i = static_cast<size_t>(it - list.begin());
    if (nDirection == 0)
        return i + 1 < list.size() ? std::optional<size_t>(i + 1) : std::nullopt;
    return i > 0 ? std::optional<size_t>(i - 1) : std::nullopt;
}

std::optional<std::string> FindNeighbourFile(const std::string& dir, const std::string& name,
                                             const std::string& ext, int nDirection) {
    std::vector<std::string> files = ListFiles(dir, ext);
    std::optional<size_t> i = StepInList(files, name, nDirection);
    if (!i)
        return std::nullopt;
    return Join(dir, files[*i]);
}

std::optional<std::string> FindLastFile(const std::string& dir, const std::string& ext, int nDirection) {
    std::vector<std::string> files = ListFiles(dir, ext);
    if (files.empty())
        return std::nullopt;
    return Join(dir, nDirection == 0 ? files.back() : files.front());
}

std::optional<std::string> FindNeighbourDirectory(const std::string& dir, const std::string& name,
                                                  int nDirection, const std::string& top) {
    std::string from = dir;
    std::string child = name;
    for (;;) {
        if (nDirection != 0 && child.empty()) {
            // Backward from a directory itself: continue before it among its parent's subdirectories.
            if (from == top || from.empty())
                return std::nullopt; // never above the top of the tree
            child = PathFileName(from);
            from = PathDirectory(from);
            continue;
        }
        std::vector<std::string> subdirs = ListDirectories(from);
        // An empty child name is never an entry, so forward it takes the first subdirectory.
        std::optional<size_t> i = StepInList(subdirs, child, nDirection);
        if (i) {
            std::string path = Join(from, subdirs[*i]);
            return nDirection == 0 ? path : DeepestLast(path);
        }
        if (nDirection != 0)
            return from; // the parent comes before all of its subdirectories
        if (from == top || from.empty())
            return std::nullopt; // the top's last subtree is done: the end of the walk
        child = PathFileName(from);
        from = PathDirectory(from);
    }
}

std::optional<std::string> FindStepFile(const std::string& path, int nDirection,
                                        const std::function<void(const std::string&)>& onDirectory,
                                        const std::string& top) {
    const std::string ext = PathExtension(path);
    std::string name = PathFileName(path);
    std::string dir = PathDirectory(path);
    for (;;) {
        if (std::optional<std::string> file = FindNeighbourFile(dir, name, ext, nDirection))
            return file;
        std::optional<std::string> next = FindNeighbourDirectory(dir, std::string(), nDirection, top);
        if (!next)
            return std::nullopt;
        dir = *next;
        if (onDirectory)
            onDirectory(dir);
        name.clear();
    }
}

std::string GetWalkTop() {
    const char* env = std::getenv("KELDAN_WALK_TOP");
    if (!env || !*env)
        return std::string();
    std::error_code ec;
    fs::path top = fs::absolute(env, ec);
    if (ec)
        return std::string();
    std::string s = top.lexically_normal().string();
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}
