// Directory trees made on disk for the walk tests.
#pragma once

#include "support/FakeServices.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

// Creates each relative path below root: a trailing "/" makes a directory, anything else an empty file
// (with its parent directories).
inline void MakeTree(const std::string& root, std::initializer_list<const char*> entries) {
    for (const char* entry : entries) {
        std::string rel = entry;
        std::filesystem::path p = std::filesystem::path(root) / rel;
        if (!rel.empty() && rel.back() == '/') {
            std::filesystem::create_directories(p);
        } else {
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p.string()).put('x');
        }
    }
}

inline bool RunningAsRoot() {
    return geteuid() == 0;
}
