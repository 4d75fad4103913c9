// SHA-256 against digests of an independent implementation, at the lengths where the padding changes.
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks CSha256 in one call and in pieces against fixed digests. Pattern makes the input,
// kDigests pairs lengths with expected hex, and the two table-driven tests share both, so changing
// the byte formula invalidates the whole table. The last test uses a million equal letters
// instead.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(i * 7 + 3);
    return d;
}

struct Digest {
    size_t length;
    const char* hex;
};

// Padding adds one marker byte and an 8-byte length, so 55 bytes fill a 64-byte block exactly (55
// + 1 + 8) while 56 need a second one. 119 and 120 repeat that edge one block later.
const Digest kDigests[] = {
    {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {3, "6ab0dba1f4f1dfbb37b4f9eeb092c09fca4900ad32bdcd147d8dde35d6c87c35"},
    {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
    {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
    {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
    {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
    {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
    {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
    {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
    {1000, "1e9bc38cbf860b9ec31918b065f9b52476c549a782e0e7990bed8ce3868d2371"},
};

TEST(Sha256, MatchesKnownDigests) {
    for (const Digest& d : kDigests) {
        const std::vector<uint8_t> data = Pattern(d.length);
        EXPECT_EQ(CSha256::HexDigest(data.data(), data.size()), d.hex) << d.length << " bytes";
    }
}

TEST(Sha256, PiecesGiveTheSameDigestAsOneBuffer) {
    const std::vector<uint8_t> data = Pattern(1000);
    // 13 leaves a final piece of 12 bytes, 999 one of a single byte.
    for (size_t piece : {1u, 13u, 55u, 64u, 65u, 999u}) {
        CSha256 sha;
        for (size_t at = 0; at < data.size(); at += piece)
            sha.Update(data.data() + at, std::min(piece, data.size() - at));
        // Index 9 is the 1000-byte row and must match the length of data above; a row inserted
        // before it shifts the index.
        EXPECT_EQ(sha.FinalHex(), kDigests[9].hex) << "pieces of " << piece;
    }
}

TEST(Sha256, MillionLetters) {
    const std::string a(1000000, 'a');
    EXPECT_EQ(CSha256::HexDigest(a.data(), a.size()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
