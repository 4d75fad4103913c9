// Plain questions about files on disk.
#pragma once

#include <string>

// Both paths name one existing file (through links, "." and ".." as well); FALSE when either is
// empty or missing. An output is never written over the file it was made from.
bool IsSameFile(const std::string& a, const std::string& b);
