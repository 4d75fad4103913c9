// First-difference Huffman decoding of compressed PDS image lines. The code tree is not stored in the
// file: it is rebuilt from the encoding histogram with the encoder's own tie-breaks, so the order in
// which equal counts are merged decides every code.
#pragma once

#include <array>
#include <cstdint>

struct CHuffmanNode {
    CHuffmanNode* pZero = nullptr; // followed on a 0 bit
    int16_t nValue = -1;           // -1 for an inner node; histogram index + 1 for a leaf
    CHuffmanNode* pOne = nullptr;  // followed on a 1 bit

    bool IsLeaf() const { return nValue != -1; }
};

class CHuffmanDecoder {
public:
    // Counts in an encoding histogram block: 511 differences and one spare count.
    static constexpr int kCounts = 512;
    // Room for 512 leaves and 511 inner nodes.
    static constexpr int kPoolSize = 1024;

    // Builds the tree from the 512 counts, which serve as the work array and are changed. None when
    // no count is non-zero.
    const CHuffmanNode* BuildTree(uint32_t* counts);
    // The next node of the pool, with no children.
    CHuffmanNode* NewNode(int16_t value);
    // Decodes one line record into at most nOut pixels: the first byte is the first pixel, every
    // further bit walks the tree. FALSE when there was nothing to decode.
    bool DecodeLine(const uint8_t* input, uint8_t* output, int nIn, int nOut) const;
    // The same, one bit at a time through the tree: the reference the table must agree with.
    bool DecodeLineByBits(const uint8_t* input, uint8_t* output, int nIn, int nOut) const;

    const CHuffmanNode* GetRoot() const { return m_pRoot; }

private:
    // Codes are looked up kWindowBits bits at a time, always starting at the root.
    static constexpr int kWindowBits = 12;
    static constexpr int kWindowSize = 1 << kWindowBits;
    // At most this many codes are taken from one window: the pixels are then written as one 8-byte word.
    static constexpr int kMaxCodes = 8;

    // What one window of bits does from the root: the codes that lie wholly inside it (up to
    // kMaxCodes), as what each of their pixels adds to the pixel before them, and the bits they take.
    // No code at all: the first code is longer than the window, and nNode is the inner node the
    // window's bits lead to.
    struct CWindowStep {
        uint8_t add[kMaxCodes] = {}; // pixel j = previous pixel + add[j], modulo 256
        uint8_t nBits = 0;
        uint8_t nCount = 0;
        uint16_t nNode = 0;
    };

    static void Emit(const CWindowStep& step, uint8_t& prev, uint8_t* out);
    const CHuffmanNode* FinishTree(const CHuffmanNode* root);
    void BuildWindowTable();
    int NodeIndex(const CHuffmanNode* node) const { return static_cast<int>(node - m_pool.data()); }

    std::array<CHuffmanNode, kPoolSize> m_pool{};
    int m_nUsed = 0;
    const CHuffmanNode* m_pRoot = nullptr;
    std::array<CWindowStep, kWindowSize> m_window{};
    std::array<uint8_t, kWindowSize> m_windowBits{}; // the nBits of m_window again, packed
};
