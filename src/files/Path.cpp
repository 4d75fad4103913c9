/*
 * Splits "/"-separated paths by plain text search, without touching the disk, and cuts long ones
 * down to a head and a tail of whole names.
 */
#include "files/Path.h"

std::string PathFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathExtension(const std::string& path) {
    // The name is cut out first, so a dot in a directory, as in "/v1.2/README", yields no
    // extension.
    std::string name = PathFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string PathDirectory(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ShortenPath(const std::string& path, size_t limit) {
    if (limit > 260)
        limit = 260;
    if (path.size() < limit)
        return path;
    const std::string head = (!path.empty() && path[0] == '/') ? "/..." : "...";
    // The longest tail that starts at a separator and fits; the file name alone when nothing does.
    size_t from = path.find('/', 1);
    // Each turn drops one more leading name: "/data/archive/X.IMG" (19 characters) with limit 16
    // would give 18 at "/archive/X.IMG", which is too long, then 10 as "/.../X.IMG".
    while (from != std::string::npos) {
        if (head.size() + (path.size() - from) <= limit)
            return head + path.substr(from);
        from = path.find('/', from + 1);
    }
    size_t last = path.rfind('/');
    return last == std::string::npos || last == 0 ? path : head + path.substr(last);
}
