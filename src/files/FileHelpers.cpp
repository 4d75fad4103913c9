/*
 * Lets the file system compare two paths, reporting its errors as false.
 */
#include "files/FileHelpers.h"

#include <filesystem>
#include <system_error>

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}
