// SHA-256 (FIPS 180-4) of byte buffers, for fingerprints of image buffers that scripts compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CSha256 {
public:
    CSha256();
    void Update(const void* data, size_t size);
    // The digest; the object is spent afterwards.
    std::array<uint8_t, 32> Final();
    // The digest as 64 lower-case hexadecimal digits.
    std::string FinalHex();

    static std::string HexDigest(const void* data, size_t size);

private:
    void Block(const uint8_t* p);

    std::array<uint32_t, 8> m_h;
    std::array<uint8_t, 64> m_buffer{};
    size_t m_nBuffered = 0;
    uint64_t m_nBytes = 0;
};
