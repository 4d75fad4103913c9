#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool SameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The profile is the user's file and is read whole, however long; only one beyond this size (no profile
// of settings comes near it) is read in part, and is then never written over.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

// The profile's lines. Only a regular file is read: a FIFO, a device or a directory at its path counts
// as no profile at all (and is never waited on). *pWhole: FALSE when the file could not be read to its
// end.
std::vector<std::string> ReadLines(const std::string& path, bool* pWhole = nullptr) {
    std::vector<std::string> lines;
    if (pWhole)
        *pWhole = true;
    const CStdioFile file = OpenRegularFile(path);
    if (!file) {
        if (pWhole)
            *pWhole = errno == ENOENT;
        return lines;
    }
    std::FILE* fp = file.get();
    std::string text;
    char buffer[65536];
    bool whole = false;
    for (;;) {
        const size_t n = std::fread(buffer, 1, std::min(sizeof buffer, kMaxProfileBytes - text.size()), fp);
        text.append(buffer, n);
        if (n == 0) {
            whole = std::feof(fp) != 0;
            break;
        }
        if (text.size() >= kMaxProfileBytes) {
            whole = std::fgetc(fp) == EOF && std::feof(fp);
            break;
        }
    }
    if (pWhole)
        *pWhole = whole;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// An exclusive lock on PATH.lock for the life of the object, held by every read-modify-write of the
// profile, so viewers that share it never write over each other's changes.
class CProfileLock {
public:
    explicit CProfileLock(const std::string& path) {
        const std::string lockPath = path + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd < 0) // one that another user made: a lock needs no write access
            m_fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return;
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~CProfileLock() {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    CProfileLock(const CProfileLock&) = delete;
    CProfileLock& operator=(const CProfileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Section name of a "[name]" line, if it is one.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos)
            return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// Key of a "key=value" line, with the value.
std::optional<std::pair<std::string, std::string>> EntryOf(const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return std::make_pair(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

std::optional<std::string> Find(const std::string& section, const std::string& key) {
    bool inSection = false;
    for (const std::string& line : ReadLines(AfxGetProfilePath())) {
        if (auto s = SectionOf(line)) {
            inSection = SameText(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto e = EntryOf(line); e && SameText(e->first, key))
            return e->second;
    }
    return std::nullopt;
}

} // namespace

std::string AfxGetProfilePath() {
    if (const char* p = std::getenv("KELDAN_INI"); p && *p)
        return p;
    std::string dir;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        dir = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        dir = std::string(h) + "/.config";
    else
        dir = ".";
    return dir + "/KELDAN.INI";
}

std::string AfxGetProfileString(const std::string& section, const std::string& key, const std::string& def,
                                size_t nSize) {
    std::string value = Find(section, key).value_or(def);
    if (nSize == 0)
        return {};
    if (value.size() > nSize - 1)
        value.resize(nSize - 1);
    return value;
}

int AfxGetProfileInt(const std::string& section, const std::string& key, int def) {
    auto value = Find(section, key);
    if (!value)
        return def;
    const std::string& s = *value;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    long long n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = n * 10 + (s[i++] - '0');
        if (n > 0x7fffffffLL)
            n = 0x7fffffffLL;
    }
    return static_cast<int>(neg ? -n : n);
}

bool AfxWriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would make the value into lines of its own: other keys, other sections.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    std::string path;
    if (!CAtomicFile::ResolveLinks(AfxGetProfilePath(), path))
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false; // not a profile: never written over
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);

    CProfileLock lock(path);
    if (!lock.Held())
        return false;
    // Read under the lock: what another viewer wrote a moment ago is kept. A profile that could not be
    // read to its end is never rewritten from the part that was: it stays as it is, and that is told once.
    bool whole = true;
    std::vector<std::string> lines = ReadLines(path, &whole);
    if (!whole) {
        static std::once_flag told;
        std::call_once(told, [&] {
            AfxMessageBox("The profile " + path + " could not be read to its end (it is larger than " +
                              std::to_string(kMaxProfileBytes >> 20) +
                              " MB, or unreadable); settings are not saved in it",
                          MB_OK | MB_ICONEXCLAMATION);
        });
        return false;
    }
    bool inSection = false, sectionSeen = false, done = false;
    size_t insertAt = lines.size();
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto s = SectionOf(lines[i])) {
            if (inSection)
                break;
            inSection = SameText(*s, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!Trim(lines[i]).empty())
            insertAt = i + 1;
        if (auto e = EntryOf(lines[i]); e && SameText(e->first, key)) {
            lines[i] = e->first + "=" + value;
            done = true;
        }
    }
    if (!done) {
        if (!sectionSeen) {
            if (!lines.empty() && !Trim(lines.back()).empty())
                lines.emplace_back();
            lines.push_back("[" + section + "]");
            insertAt = lines.size();
        }
        lines.insert(lines.begin() + static_cast<long>(insertAt), key + "=" + value);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    CAtomicFile out;
    out.SetSync(true);
    if (!out.Open(path))
        return false;
    if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size())
        return false;
    return out.Commit();
}
