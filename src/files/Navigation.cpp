#include "files/Navigation.h"

#include "files/Path.h"
#include "platform/Profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <utility>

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

// Sorted by NameLess. The list is sorted once (stepping through tens of thousands of files must not
// wait on an insertion sort), by index over the folded names so the sort compares plain strings and
// moves only numbers; std::string orders bytes as unsigned, as NameLess does.
std::vector<std::string> SortNames(std::vector<std::string> names) {
    std::vector<std::string> folded;
    folded.reserve(names.size());
    for (const std::string& name : names)
        folded.push_back(FoldName(name));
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

// The visible entries of dir, each handed to visit; ec set when dir cannot be listed or its reading
// broke off.
template <class Visit> void ListVisible(const std::string& dir, Visit visit, std::error_code& ec) {
    fs::directory_iterator it(ListingPath(dir), ec);
    if (ec)
        return;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return;
        std::string name = it->path().filename().string();
        if (!IsHidden(name))
            visit(*it, std::move(name));
    }
}

bool IsListedFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec);
}

bool IsListedDirectory(const fs::directory_entry& entry) {
    std::error_code ec;
    return !entry.is_symlink(ec) && entry.is_directory(ec);
}

// A directory that cannot be listed counts as empty.
template <class Keep> std::vector<std::string> ListSorted(const std::string& dir, Keep keep) {
    std::vector<std::string> names;
    std::error_code ec;
    ListVisible(
        dir,
        [&](const fs::directory_entry& entry, std::string name) {
            if (keep(entry, name))
                names.push_back(std::move(name));
        },
        ec);
    return SortNames(std::move(names));
}

using Listing = std::shared_ptr<const std::vector<std::string>>;

// What a directory's listing depends on, as its status tells it: the same directory (device and
// inode), unchanged since (modification and change time to the nanosecond, size). Creating,
// removing or renaming an entry changes the modification time; a change of the directory's
// permissions, which decides whether it can be listed at all, changes the change time.
struct CDirStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const CDirStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::optional<CDirStamp> StampOf(const std::string& dir) {
    struct stat st {};
    if (stat(ListingPath(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return CDirStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A stamp can be trusted only when the directory's entries last changed well before the listing was
// made: file systems keep times in coarse steps (a clock tick; two seconds on FAT), so a change in the
// same step as an earlier one would leave the modification time as it was. A directory changed that
// recently is listed again at every step until its time has aged.
bool StampSettled(const CDirStamp& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return stamp.mtime.tv_sec < now.tv_sec - 2;
}

// The sorted listings of the directories stepped through lately, each kept while its directory is
// unchanged, so a step in a directory of tens of thousands of files looks the current name up in a
// listing made once instead of listing and sorting again, and a walk through all of them is not
// quadratic. The directory's status is read again at every step.
class CListingCache {
public:
    // kind: "/" for the subdirectories, else "." and the folded extension of the files.
    template <class List> Listing Get(const std::string& dir, const std::string& kind, List list) {
        const std::optional<CDirStamp> stamp = StampOf(dir);
        const Key key{dir, kind};
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            if (stamp && it->second.stamp == *stamp) {
                it->second.used = ++m_clock;
                return it->second.names;
            }
            m_entries.erase(it);
        }
        Listing names = std::make_shared<const std::vector<std::string>>(list());
        if (stamp && StampSettled(*stamp)) {
            if (m_entries.size() >= kEntries)
                m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(), [](auto& a, auto& b) {
                    return a.second.used < b.second.used;
                }));
            m_entries.emplace(key, Entry{*stamp, names, ++m_clock});
        }
        return names;
    }

private:
    // Enough for the directories of a walk's path and their neighbours.
    static constexpr size_t kEntries = 32;
    using Key = std::pair<std::string, std::string>;
    struct Entry {
        CDirStamp stamp;
        Listing names;
        uint64_t used;
    };
    std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    uint64_t m_clock = 0;
};

CListingCache& Listings() {
    static CListingCache cache;
    return cache;
}

Listing CachedFiles(const std::string& dir, const std::string& ext) {
    return Listings().Get(dir, "." + FoldName(ext), [&] {
        return ListSorted(dir, [&](const fs::directory_entry& entry, const std::string& name) {
            if (!EqualNoCase(NameExtension(name), ext))
                return false;
            std::error_code ec;
            return entry.is_regular_file(ec);
        });
    });
}

Listing CachedDirectories(const std::string& dir) {
    return Listings().Get(dir, "/", [&] {
        return ListSorted(dir, [](const fs::directory_entry& entry, const std::string&) {
            std::error_code ec;
            return !entry.is_symlink(ec) && entry.is_directory(ec);
        });
    });
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir + "/" + name;
}

// The deepest last descendant of dir (dir itself when it has no subdirectories): the directory the
// backward walk enters a subtree at.
std::string DeepestLast(std::string dir) {
    for (;;) {
        const Listing subdirs = CachedDirectories(dir);
        if (subdirs->empty())
            return dir;
        dir = Join(dir, subdirs->back());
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
    return *CachedFiles(dir, ext);
}

std::vector<std::string> ListDirectories(const std::string& dir) {
    return *CachedDirectories(dir);
}

bool ListLevel(const std::string& dir, const std::function<bool(const std::string&)>& keepFile,
               std::vector<std::string>& files, std::vector<std::string>& subdirs, std::error_code& ec) {
    files.clear();
    subdirs.clear();
    ListVisible(
        dir,
        [&](const fs::directory_entry& entry, std::string name) {
            if (IsListedDirectory(entry))
                subdirs.push_back(std::move(name));
            else if (keepFile(name) && IsListedFile(entry))
                files.push_back(std::move(name));
        },
        ec);
    files = SortNames(std::move(files));
    subdirs = SortNames(std::move(subdirs));
    return !ec;
}

std::optional<size_t> StepInList(const std::vector<std::string>& list, const std::string& name,
                                 int nDirection) {
    if (list.empty())
        return std::nullopt;
    // Exact first, so two names that differ only in case cannot send the step back to the first of them.
    // The list is in NameLess order, so both lookups halve it: every name equal to the name but for
    // case stands in one run, ordered by case, and the first of them is the one a search from the
    // head would meet.
    auto it = std::lower_bound(list.begin(), list.end(), name, NameLess);
    if (it == list.end() || *it != name) {
        it = std::lower_bound(list.begin(), list.end(), name, [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return Fold(x) < Fold(y); });
        });
        if (it != list.end() && !EqualNoCase(*it, name))
            it = list.end();
    }
    if (it == list.end())
        return nDirection == 0 ? 0 : list.size() - 1;
    size_t i = static_cast<size_t>(it - list.begin());
    if (nDirection == 0)
        return i + 1 < list.size() ? std::optional<size_t>(i + 1) : std::nullopt;
    return i > 0 ? std::optional<size_t>(i - 1) : std::nullopt;
}

std::optional<std::string> FindNeighbourFile(const std::string& dir, const std::string& name,
                                             const std::string& ext, int nDirection) {
    const Listing files = CachedFiles(dir, ext);
    std::optional<size_t> i = StepInList(*files, name, nDirection);
    if (!i)
        return std::nullopt;
    return Join(dir, (*files)[*i]);
}

std::optional<std::string> FindLastFile(const std::string& dir, const std::string& ext, int nDirection) {
    const Listing files = CachedFiles(dir, ext);
    if (files->empty())
        return std::nullopt;
    return Join(dir, nDirection == 0 ? files->back() : files->front());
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
        const Listing subdirs = CachedDirectories(from);
        // An empty child name is never an entry, so forward it takes the first subdirectory.
        std::optional<size_t> i = StepInList(*subdirs, child, nDirection);
        if (i) {
            std::string path = Join(from, (*subdirs)[*i]);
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
    // A name the system cannot look up (longer than PATH_MAX) has no neighbours to find: listing its
    // folder would fail, and the walk would go on into unrelated ones.
    if (path.size() >= PATH_MAX)
        return std::nullopt;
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

namespace {
// A folder in the walk's form: whole, without a trailing "/" (the root is "").
std::string WalkForm(const std::string& folder) {
    if (folder.empty())
        return std::string();
    std::error_code ec;
    fs::path top = fs::absolute(folder, ec);
    if (ec)
        return std::string();
    std::string s = top.lexically_normal().string();
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}
} // namespace

std::string GetWalkTop() {
    const char* env = std::getenv("KELDAN_WALK_TOP");
    return env ? WalkForm(env) : std::string();
}

std::string GetWalkTopSetting() {
    return AfxGetProfileString("Options", "WalkTop", "", 4096);
}

void SetWalkTopSetting(const std::string& value) {
    AfxWriteProfileString("Options", "WalkTop", value);
}

std::string GetWalkTop(const std::string& openedFolder) {
    if (const char* env = std::getenv("KELDAN_WALK_TOP"); env && *env)
        return WalkForm(env);
    const std::string setting = GetWalkTopSetting();
    return WalkForm(setting == kWalkTopOpened ? openedFolder : setting);
}
