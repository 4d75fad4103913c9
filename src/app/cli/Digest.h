// SHA-256 fingerprints of buffers, for scripts that compare what two opens produced.
#pragma once

#include <cstddef>
#include <string>

// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const void* data, size_t size);
