#include "document/Huffman.h"

#include "platform/Exceptions.h"

CHuffmanNode* CHuffmanDecoder::NewNode(int16_t value) {
    // A tree of 512 leaves needs 1023 nodes, so the pool cannot run out; refuse rather than overrun.
    if (m_nUsed >= kPoolSize)
        AfxThrowMemoryException();
    CHuffmanNode* node = &m_pool[static_cast<size_t>(m_nUsed++)];
    *node = CHuffmanNode{};
    node->nValue = value;
    return node;
}

void CHuffmanDecoder::SortCounts(uint32_t* counts, CHuffmanNode** nodes, int n) {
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

const CHuffmanNode* CHuffmanDecoder::BuildTree(uint32_t* counts) {
    m_nUsed = 0;
    m_pRoot = nullptr;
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
    m_pRoot = root;
    if (!root->IsLeaf())
        BuildNibbleTable();
    return root;
}

void CHuffmanDecoder::BuildNibbleTable() {
    const CHuffmanNode* root = m_pRoot;
    for (int n = kCounts; n < m_nUsed; ++n) {
        const CHuffmanNode* start = &m_pool[static_cast<size_t>(n)];
        for (unsigned nibble = 0; nibble < 16; ++nibble) {
            CNibbleStep& step = m_steps[static_cast<size_t>(InnerIndex(start) * 16) + nibble];
            const CHuffmanNode* node = start;
            step.nCount = 0;
            for (unsigned bit = 0x8; bit != 0; bit >>= 1) {
                node = (nibble & bit) ? node->pOne : node->pZero;
                if (node->IsLeaf()) {
                    step.delta[step.nCount++] = static_cast<uint8_t>(node->nValue % 256);
                    node = root;
                }
            }
            step.nNext = static_cast<uint16_t>(InnerIndex(node));
        }
    }
}

bool CHuffmanDecoder::DecodeLine(const uint8_t* input, uint8_t* output, int nIn, int nOut) const {
    if (nIn <= 0 || nOut <= 0 || !m_pRoot || m_pRoot->IsLeaf())
        return DecodeLineByBits(input, output, nIn, nOut);
    // Four bits per step through a table built from the tree: the same leaves in the same order as
    // the walk one bit at a time, without a branch per bit.
    uint8_t prev = input[0];
    output[0] = prev;
    int written = 1;
    int state = InnerIndex(m_pRoot);
    for (int i = 1; i < nIn; ++i) {
        const unsigned byte = input[i];
        for (unsigned nibble : {byte >> 4, byte & 0x0Fu}) {
            const CNibbleStep& step = m_steps[static_cast<size_t>(state * 16) + nibble];
            int count = step.nCount;
            const bool last = written + count > nOut;
            if (last)
                count = nOut - written; // the walk stops at the first leaf beyond the line
            for (int j = 0; j < count; ++j) {
                prev = static_cast<uint8_t>(prev - step.delta[j]);
                output[written++] = prev;
            }
            if (last)
                return true;
            state = step.nNext;
        }
    }
    return true;
}

bool CHuffmanDecoder::DecodeLineByBits(const uint8_t* input, uint8_t* output, int nIn, int nOut) const {
    if (nIn <= 0 || nOut <= 0)
        return false;
    uint8_t prev = input[0];
    output[0] = prev;
    const CHuffmanNode* root = m_pRoot;
    if (!root)
        return true;
    // A tree of one leaf has no children to follow: every bit then stands for that one difference.
    const bool singleLeaf = root->IsLeaf();
    int written = 1;
    const CHuffmanNode* node = root;
    for (int i = 1; i < nIn; ++i) {
        const unsigned byte = input[i];
        for (unsigned bit = 0x80; bit != 0; bit >>= 1) {
            if (!singleLeaf)
                node = (byte & bit) ? node->pOne : node->pZero;
            if (node->IsLeaf()) {
                if (written >= nOut)
                    return true;
                prev = static_cast<uint8_t>(prev - (node->nValue % 256));
                output[written++] = prev;
                node = root;
            }
        }
    }
    return true;
}
