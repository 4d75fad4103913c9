#include "document/Huffman.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// Eight byte-wise additions modulo 256, no carry from one byte into the next.
uint64_t AddBytes(uint64_t a, uint64_t b) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
}

} // namespace

// The window's pixels as one 8-byte word; prev becomes the last of its codes' pixels.
inline void CHuffmanDecoder::Emit(const CWindowStep& step, uint8_t& prev, uint8_t* out) {
    uint64_t add;
    std::memcpy(&add, step.add, sizeof add);
    const uint64_t word = AddBytes(prev * 0x0101010101010101ull, add);
    std::memcpy(out, &word, sizeof word);
    prev = static_cast<uint8_t>(prev + step.add[step.nCount - 1]);
}

CHuffmanNode* CHuffmanDecoder::NewNode(int16_t value) {
    // A tree of 512 leaves needs 1023 nodes, so the pool cannot run out; refuse rather than overrun.
    if (m_nUsed >= kPoolSize)
        AfxThrowMemoryException();
    CHuffmanNode* node = &m_pool[static_cast<size_t>(m_nUsed++)];
    *node = CHuffmanNode{};
    node->nValue = value;
    return node;
}

const CHuffmanNode* CHuffmanDecoder::BuildTree(uint32_t* counts) {
    m_nUsed = 0;
    m_pRoot = nullptr;
    counts[kCounts - 1] = 0;

    // The stable sort by count of leaves that start in index order is the sort by count, then index.
    std::array<uint64_t, kCounts> keys{};
    for (int k = 0; k < kCounts; ++k) {
        NewNode(static_cast<int16_t>(k + 1));
        keys[static_cast<size_t>(k)] = uint64_t{counts[k]} << 32 | static_cast<uint32_t>(k);
    }
    std::sort(keys.begin(), keys.end());
    std::array<CHuffmanNode*, kCounts> nodes{};
    for (int k = 0; k < kCounts; ++k) {
        counts[k] = static_cast<uint32_t>(keys[static_cast<size_t>(k)] >> 32);
        nodes[static_cast<size_t>(k)] = &m_pool[keys[static_cast<size_t>(k)] & 0xFFFFu];
    }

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
        node->pZero = nodes[static_cast<size_t>(i)];
        node->pOne = nodes[static_cast<size_t>(i + 1)];
        const uint32_t sum = counts[i + 1] + counts[i]; // wraps like the 32-bit counts of the encoder
        counts[i] = 0;
        ++i;
        // The rest after the merged count is still in order, so the re-sort only moves the merged
        // count: behind the smaller counts, in front of equal ones.
        uint32_t* const rest = counts + i + 1;
        const int m = static_cast<int>(std::lower_bound(rest, counts + i + n, sum) - rest);
        std::copy(rest, rest + m, counts + i);
        std::copy(nodes.begin() + i + 1, nodes.begin() + i + 1 + m, nodes.begin() + i);
        counts[i + m] = sum;
        nodes[static_cast<size_t>(i + m)] = node;
        root = node;
    }
    return FinishTree(root);
}

const CHuffmanNode* CHuffmanDecoder::FinishTree(const CHuffmanNode* root) {
    m_pRoot = root;
    if (!root->IsLeaf())
        BuildWindowTable();
    return root;
}

void CHuffmanDecoder::BuildWindowTable() {
    // First the one code each window starts with: leaves down to the window's depth fill the windows
    // that begin with their code; below that depth the window ends on an inner node.
    struct CFirstCode {
        uint16_t nNode = 0;
        uint8_t nLength = 0; // 0: the code is longer than the window
    };
    std::array<CFirstCode, kWindowSize> first{};
    struct CVisit {
        const CHuffmanNode* node;
        int depth;
        unsigned code;
    };
    std::array<CVisit, 2 * kWindowBits + 2> stack{};
    int top = 0;
    stack[static_cast<size_t>(top++)] = {m_pRoot, 0, 0};
    while (top > 0) {
        const CVisit v = stack[static_cast<size_t>(--top)];
        if (v.node->IsLeaf() || v.depth == kWindowBits) {
            const int free = kWindowBits - v.depth;
            const CFirstCode code{static_cast<uint16_t>(NodeIndex(v.node)),
                                  static_cast<uint8_t>(v.node->IsLeaf() ? v.depth : 0)};
            std::fill_n(first.begin() + (v.code << free), size_t{1} << free, code);
            continue;
        }
        stack[static_cast<size_t>(top++)] = {v.node->pZero, v.depth + 1, v.code << 1};
        stack[static_cast<size_t>(top++)] = {v.node->pOne, v.depth + 1, v.code << 1 | 1u};
    }

    // Then as many whole codes as the window holds: a code that starts further in is known from the
    // window's remaining bits alone when it is no longer than they are.
    for (unsigned x = 0; x < kWindowSize; ++x) {
        CWindowStep& step = m_window[x];
        step = CWindowStep{};
        int used = 0;
        uint8_t sum = 0;
        while (step.nCount < kMaxCodes) {
            const CFirstCode& code = first[(x << used) & (kWindowSize - 1)];
            if (code.nLength == 0 || code.nLength > kWindowBits - used)
                break;
            sum = static_cast<uint8_t>(sum - m_pool[code.nNode].nValue % 256);
            step.add[step.nCount++] = sum;
            used += code.nLength;
        }
        step.nBits = static_cast<uint8_t>(used);
        m_windowBits[x] = step.nBits;
        if (step.nCount == 0)
            step.nNode = first[x].nNode;
    }
}

bool CHuffmanDecoder::DecodeLine(const uint8_t* input, uint8_t* output, int nIn, int nOut) const {
    if (nIn <= 0 || nOut <= 0 || !m_pRoot || m_pRoot->IsLeaf())
        return DecodeLineByBits(input, output, nIn, nOut);

    // Each window writes a whole 8-byte word of pixels, some of them not decoded yet. The line is
    // built in scratch space, so output changes only where the bit walk writes.
    constexpr int kLocal = 4096;
    uint8_t local[kLocal + kMaxCodes];
    std::vector<uint8_t> large;
    uint8_t* line = local;
    if (nOut > kLocal) {
        large.resize(static_cast<size_t>(nOut) + kMaxCodes);
        line = large.data();
    }

    const uint8_t* const bytes = input + 1;
    const size_t nBytes = static_cast<size_t>(nIn) - 1;
    const size_t nBits = nBytes * 8;
    uint8_t prev = input[0];
    line[0] = prev;
    int written = 1;
    size_t pos = 0; // bits of the codes used so far
    while (written < nOut) {
        const CHuffmanNode* node = m_pRoot;
        // Eight whole bytes ahead give at least 57 bits: room for four windows of 12 bits, which write
        // at most 32 pixels.
        if ((pos >> 3) + 8 <= nBytes && written + 4 * kMaxCodes <= nOut) {
            uint64_t bits = LoadBigEndian64(bytes + (pos >> 3)) << (pos & 7);
            const CWindowStep* step = nullptr;
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const size_t x = bits >> (64 - kWindowBits);
                step = &m_window[x];
                if (step->nCount == 0)
                    break;
                Emit(*step, prev, line + written);
                written += step->nCount;
                // The bit count from its own small table: the next window waits only for this load.
                const unsigned used = m_windowBits[x];
                pos += used;
                bits <<= used;
            }
            if (step->nCount != 0)
                continue;
            node = &m_pool[step->nNode];
            pos += kWindowBits;
        } else if ((pos >> 3) + 8 <= nBytes && written + kMaxCodes <= nOut) {
            const uint64_t bits = LoadBigEndian64(bytes + (pos >> 3)) << (pos & 7);
            const CWindowStep& step = m_window[bits >> (64 - kWindowBits)];
            if (step.nCount != 0) {
                Emit(step, prev, line + written);
                written += step.nCount;
                pos += step.nBits;
                continue;
            }
            node = &m_pool[step.nNode];
            pos += kWindowBits;
        }
        // One code a bit at a time: one longer than the window, or near the end of the record or line.
        do {
            if (pos >= nBits) {
                std::memcpy(output, line, static_cast<size_t>(written));
                return true; // the record ends inside a code
            }
            const unsigned bit = bytes[pos >> 3] >> (7 - (pos & 7)) & 1u;
            ++pos;
            node = bit ? node->pOne : node->pZero;
        } while (!node->IsLeaf());
        prev = static_cast<uint8_t>(prev - node->nValue % 256);
        line[written++] = prev;
    }
    std::memcpy(output, line, static_cast<size_t>(written));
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
