// The plain way to the compressed images' code tree, kept beside the tests as the reference the
// decoder's faster BuildTree must agree with: re-sort the whole rest after every merge.
#pragma once

#include "document/Huffman.h"

#include <array>
#include <cstdint>

// Stable insertion sort, ascending by unsigned count; each node moves with its count.
inline void SortCounts(uint32_t* counts, CHuffmanNode** nodes, int n) {
    for (int p = 1; p < n; ++p) {
        uint32_t count = counts[p];
        CHuffmanNode* node = nodes[p];
        int q = p;
        // Strictly greater only: equal counts keep their order, which the encoder's codes rely on.
        while (q > 0 && counts[q - 1] > count) {
            counts[q] = counts[q - 1];
            nodes[q] = nodes[q - 1];
            --q;
        }
        counts[q] = count;
        nodes[q] = node;
    }
}

// The tree of the 512 counts, which serve as the work array and are changed as BuildTree changes
// them. Its nodes live in the object.
class CReferenceTree {
public:
    static constexpr int kCounts = CHuffmanDecoder::kCounts;

    // None when no count is non-zero.
    const CHuffmanNode* Build(uint32_t* counts) {
        m_nUsed = 0;
        counts[kCounts - 1] = 0;

        std::array<CHuffmanNode*, kCounts> nodes{};
        for (int k = 0; k < kCounts; ++k)
            nodes[static_cast<size_t>(k)] = NewNode(static_cast<int16_t>(k + 1));
        SortCounts(counts, nodes.data(), kCounts);

        int i = 0;
        while (i < kCounts && counts[i] == 0)
            ++i;
        int n = kCounts - i;
        if (n == 0)
            return nullptr;

        const CHuffmanNode* root = nodes[static_cast<size_t>(i)];
        while (n > 1) {
            --n;
            CHuffmanNode* node = NewNode(-1);
            node->pZero = nodes[static_cast<size_t>(i)];    // the smallest count
            node->pOne = nodes[static_cast<size_t>(i + 1)]; // the next smallest
            nodes[static_cast<size_t>(i + 1)] = node;
            counts[i + 1] += counts[i]; // wraps like the 32-bit counts of the encoder
            counts[i] = 0;
            ++i;
            SortCounts(counts + i, nodes.data() + i, n);
            root = node;
        }
        return root;
    }

private:
    CHuffmanNode* NewNode(int16_t value) {
        CHuffmanNode* node = &m_pool[static_cast<size_t>(m_nUsed++)];
        *node = CHuffmanNode{};
        node->nValue = value;
        return node;
    }

    std::array<CHuffmanNode, CHuffmanDecoder::kPoolSize> m_pool{};
    int m_nUsed = 0;
};
