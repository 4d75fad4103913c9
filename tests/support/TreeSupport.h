// Directory trees made on disk for the walk tests.
#pragma once

#include "support/FakeServices.h"

#include <cstdlib>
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

// Sets an environment variable for the life of the object (unset again at the end).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
};

inline bool RunningAsRoot() {
    return geteuid() == 0;
}
