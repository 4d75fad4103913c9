// Path helpers on the host's paths ("/" separated). The root directory is the empty directory text,
// standing where a drive stood: "/X.IMG" lies in the directory "".
#pragma once

#include <string>

// The text after the last "/" (the whole path when there is none).
std::string PathFileName(const std::string& path);
// The text after the last "." of the file name; empty when the name has no ".".
std::string PathExtension(const std::string& path);
// The path up to, not including, its last "/"; empty when it has none or the file lies in the root.
std::string PathDirectory(const std::string& path);
// The path, or a shortened form of at most about limit characters for the status bar: the root, "...",
// and the longest tail of whole names that fits.
std::string ShortenPath(const std::string& path, size_t limit);
