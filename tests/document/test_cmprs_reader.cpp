// The compressed reader: variable-length records, the code tree's tie-breaks, line decoding, and
// whole files made from bytes.
#include "DocTestSupport.h"
#include "HuffmanReference.h"

#include "document/Huffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const char* const kSfdu = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL";

// Histogram index of a first difference (previous pixel minus current pixel).
constexpr int Diff(int d) {
    return d + 255;
}

// Bits written as text ("1 00 01"), packed most significant bit first, the last byte padded with 0.
std::string Bits(const std::string& text) {
    std::string out;
    int n = 0;
    unsigned byte = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            continue;
        byte = byte << 1 | unsigned(c == '1');
        if (++n == 8) {
            out += static_cast<char>(byte);
            n = 0;
            byte = 0;
        }
    }
    if (n)
        out += static_cast<char>(byte << (8 - n));
    return out;
}

class CmprsRecords : public ::testing::Test {
protected:
    void Open(const std::string& bytes) {
        WriteWholeFile(dir / "R.IMQ", bytes);
        ASSERT_TRUE(file.Open(dir / "R.IMQ", CFile::modeRead));
    }
    TempDir dir;
    FakeUI ui;
    ScopedServices services{&ui, nullptr};
    CPDSCmprsDoc doc;
    CFile file;
    char buffer[600] = {};
};

TEST_F(CmprsRecords, PadZeroLengthAndCut) {
    Open(Record("abc") + Record("") + Record("wxyz") + Record("12345") + Record("q"));
    EXPECT_EQ(doc.ReadRecord(&file, buffer, 100), 3);
    EXPECT_EQ(file.GetPosition(), 6); // length word, 3 bytes, one pad byte
    EXPECT_EQ(doc.ReadRecord(&file, buffer, 100), 0);
    EXPECT_EQ(file.GetPosition(), 8); // no pad after a zero length
    EXPECT_EQ(doc.ReadRecord(&file, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "wx");
    EXPECT_EQ(file.GetPosition(), 14); // the excess of the record was passed over
    EXPECT_EQ(doc.SkipRecord(&file), 5);
    EXPECT_EQ(doc.ReadRecord(&file, buffer, 100), 1);
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CmprsRecords, EndOfFileInLengthOrData) {
    for (const std::string& bytes : {std::string("\x05"), std::string("\x05\x00"
                                                                      "abc",
                                                                      5)}) {
        CFile f;
        WriteWholeFile(dir / "E.IMQ", bytes);
        ASSERT_TRUE(f.Open(dir / "E.IMQ", CFile::modeRead));
        try {
            doc.ReadRecord(&f, buffer, 100);
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::generic);
        }
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Unexpected End Of File");
    EXPECT_EQ(ui.messages[1].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

// A label record longer than 511 bytes is cut, and the next line is the next record.
TEST_F(CmprsRecords, LabelLinesAreRecords) {
    Open(Record(std::string(600, 'k')) + Record("LINES = 2\r"));
    char line[512];
    EXPECT_EQ(doc.ReadLabelLine(&file, line, 512), 511);
    EXPECT_EQ(std::string(line), std::string(511, 'k'));
    EXPECT_EQ(doc.ReadLabelLine(&file, line, 512), 10);
    EXPECT_STREQ(line, "LINES = 2\r"); // no line-end processing
}

// The marker follows the first record's length word; the position is kept.
TEST_F(CmprsRecords, MarkerAfterTheLengthWord) {
    Open(Record(kSfdu));
    EXPECT_TRUE(doc.HasLabelMarker(&file, 61220));
    EXPECT_FALSE(doc.HasLabelMarker(&file, 61218));
    EXPECT_EQ(file.GetPosition(), 0);
    CPDSImgDoc img;
    EXPECT_FALSE(img.HasLabelMarker(&file, 61220));
}

TEST_F(CmprsRecords, SkipBytesPassesWholeRecords) {
    Open(Record(std::string(3, 'a')) + Record(std::string(4, 'b')) + Record("c"));
    doc.SkipBytes(&file, 5);
    EXPECT_EQ(file.GetPosition(), 12);
    EXPECT_EQ(doc.ReadRecord(&file, buffer, 10), 1);
}

TEST(HuffmanSort, StableAscendingWithNodes) {
    uint32_t counts[] = {3, 1, 3, 0, 1, 2};
    CHuffmanNode n[6];
    CHuffmanNode* nodes[6] = {&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]};
    SortCounts(counts, nodes, 6);
    const uint32_t wantCounts[] = {0, 1, 1, 2, 3, 3};
    CHuffmanNode* wantNodes[] = {&n[3], &n[1], &n[4], &n[5], &n[0], &n[2]};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(counts[i], wantCounts[i]) << i;
        EXPECT_EQ(nodes[i], wantNodes[i]) << i;
    }
    SortCounts(counts, nodes, 0); // nothing to do
}

// Equal counts keep index order; a merged node goes after smaller counts and before equal ones.
TEST(HuffmanTree, TieBreaks) {
    struct Case {
        std::vector<std::pair<int, uint32_t>> counts; // index, count
        // Each index's code as zero/one choices from the root.
        std::vector<std::pair<int, std::string>> codes;
    } cases[] = {
        // 10 and 20 merge (2); 30 (1) sorts before that node.
        {{{10, 1}, {20, 1}, {30, 1}}, {{30, "0"}, {10, "10"}, {20, "11"}}},
        // 254 and 256 merge (2) and the node stays before 255 (2).
        {{{Diff(0), 2}, {Diff(-1), 1}, {Diff(1), 1}}, {{Diff(-1), "00"}, {Diff(1), "01"}, {Diff(0), "1"}}},
        // Counts are compared unsigned.
        {{{1, 0x80000000u}, {2, 1}}, {{2, "0"}, {1, "1"}}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> counts(512);
        for (auto [k, v] : c.counts)
            counts[static_cast<size_t>(k)] = v;
        CHuffmanDecoder decoder;
        const CHuffmanNode* root = decoder.BuildTree(counts.data());
        ASSERT_NE(root, nullptr);
        for (const auto& [k, code] : c.codes) {
            const CHuffmanNode* node = root;
            for (char bit : code) {
                ASSERT_FALSE(node->IsLeaf()) << k;
                node = bit == '1' ? node->pOne : node->pZero;
            }
            ASSERT_TRUE(node->IsLeaf()) << k;
            EXPECT_EQ(node->nValue, k + 1) << code;
        }
    }
}

TEST(HuffmanTree, CountsAtTheEdges) {
    CHuffmanDecoder decoder;
    std::vector<uint32_t> none(512);
    none[511] = 7; // the spare count is cleared, never a code
    EXPECT_EQ(decoder.BuildTree(none.data()), nullptr);
    std::vector<uint32_t> all(512, 1);
    const CHuffmanNode* root = decoder.BuildTree(all.data());
    ASSERT_NE(root, nullptr);
    // 511 leaves of equal weight: every code has 8 or 9 bits.
    int leaves = 0;
    std::function<void(const CHuffmanNode*, int)> walk = [&](const CHuffmanNode* n, int depth) {
        if (n->IsLeaf()) {
            ++leaves;
            EXPECT_TRUE(depth == 8 || depth == 9) << depth;
            return;
        }
        walk(n->pZero, depth + 1);
        walk(n->pOne, depth + 1);
    };
    walk(root, 0);
    EXPECT_EQ(leaves, 511);
}

class HuffmanDecode : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint32_t> counts(512);
        counts[Diff(0)] = 2;
        counts[Diff(-1)] = 1;
        counts[Diff(1)] = 1;
        ASSERT_NE(decoder.BuildTree(counts.data()), nullptr); // 0: "1", -1: "00", +1: "01"
    }
    CHuffmanDecoder decoder;
};

TEST_F(HuffmanDecode, FirstByteThenDifferences) {
    // Same, up one (diff -1), down one, same; all eight bits of every byte are used.
    const std::string in = "\x64" + Bits("1 00 01 1 00 00 00 00 01 1");
    uint8_t out[12];
    std::memset(out, 0xAA, sizeof out);
    EXPECT_TRUE(decoder.DecodeLine(reinterpret_cast<const uint8_t*>(in.data()), out,
                                   static_cast<int>(in.size()), 10));
    const uint8_t want[] = {100, 100, 101, 100, 100, 101, 102, 103, 104, 103};
    EXPECT_EQ(std::memcmp(out, want, 10), 0);
    EXPECT_EQ(out[10], 0xAA); // never beyond nOut
}

TEST_F(HuffmanDecode, ShortRecordsAndWraparound) {
    uint8_t out[4] = {9, 9, 9, 9};
    const uint8_t one[] = {200};
    EXPECT_TRUE(decoder.DecodeLine(one, out, 1, 4)); // a record of length 1: its first pixel only
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 9);
    EXPECT_FALSE(decoder.DecodeLine(one, out, 0, 4));
    EXPECT_FALSE(decoder.DecodeLine(one, out, 1, 0));
    const std::string wrap = "\xFF" + Bits("00 01 01");
    uint8_t w[3] = {};
    decoder.DecodeLine(reinterpret_cast<const uint8_t*>(wrap.data()), w, static_cast<int>(wrap.size()), 3);
    EXPECT_EQ(w[1], 0); // 255 + 1 wraps to 0
    EXPECT_EQ(w[2], 255);
}

TEST(HuffmanDecodeEdge, DamagedDataNeverWritesPastTheLine) {
    std::vector<uint32_t> counts(512);
    for (int k = 0; k < 511; ++k)
        counts[static_cast<size_t>(k)] = static_cast<uint32_t>(k * 7919 % 1000 + 1);
    CHuffmanDecoder decoder;
    ASSERT_NE(decoder.BuildTree(counts.data()), nullptr);
    std::vector<uint8_t> in(3000);
    uint32_t x = 12345;
    for (uint8_t& b : in)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    for (int nOut : {1, 2, 17, 800}) {
        std::vector<uint8_t> out(static_cast<size_t>(nOut) + 16, 0xCC);
        decoder.DecodeLine(in.data(), out.data(), static_cast<int>(in.size()), nOut);
        for (size_t i = static_cast<size_t>(nOut); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xCC) << nOut;
    }
}

// Encoding histograms that make every kind of tree: ties everywhere, few and many leaves, sums that
// wrap at 32 bits, and chains whose codes run far beyond a table window (up to 510 bits).
std::vector<std::vector<uint32_t>> TreeCountSets() {
    uint32_t x = 7;
    auto rnd = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    std::vector<std::vector<uint32_t>> sets;
    for (int round = 0; round < 72; ++round) {
        std::vector<uint32_t> counts(512);
        switch (round % 8) {
        case 0:   // some leaves, spread counts
        case 1: { // many equal counts
            const int used = 2 + static_cast<int>(rnd() % 511);
            for (int i = 0; i < used; ++i)
                counts[rnd() % 511] = rnd() % (round % 8 ? 5u : 100000u) + 1;
            break;
        }
        case 2: // every leaf, full 32-bit counts: the sums wrap
            for (int i = 0; i < 511; ++i)
                counts[static_cast<size_t>(i)] = x = x * 2654435761u + 1u;
            break;
        case 3: // equal halves of 2^32 merge to 0: a chain of up to 510 codes
            for (int i = 0; i < 511; ++i)
                counts[static_cast<size_t>(i)] = (round / 8) % 2 || rnd() % 4 ? 0x80000000u : rnd() % 50;
            break;
        case 4: { // growing counts on a few leaves: codes of up to about 45 bits
            uint32_t a = 1, b = 1;
            for (int i = 0; i < 46; ++i) {
                counts[rnd() % 511] = a;
                const uint32_t c = a + b;
                a = b;
                b = c;
            }
            break;
        }
        case 5: // a first difference of 0 in most lines, as in real images
            counts[255] = 1000000;
            for (int i = 0; i < 40; ++i)
                counts[250 + rnd() % 11] += rnd() % 30000 + 1;
            for (int i = 0; i < 30; ++i)
                counts[rnd() % 511] = rnd() % 3 + 1;
            break;
        case 6: // two leaves
            counts[rnd() % 511] = rnd() % 9 + 1;
            counts[rnd() % 511] = rnd() % 9 + 1;
            break;
        default: // powers of two: one code of each length up to 31
            for (int i = 0; i < 31; ++i)
                counts[rnd() % 511] = 1u << i;
            break;
        }
        sets.push_back(counts);
    }
    return sets;
}

bool SameTree(const CHuffmanNode* a, const CHuffmanNode* b) {
    if (!a || !b)
        return a == b;
    if (a->nValue != b->nValue)
        return false;
    return a->IsLeaf() || (SameTree(a->pZero, b->pZero) && SameTree(a->pOne, b->pOne));
}

// The tree built with one sorted insertion per merge is the tree of re-sorting after every merge,
// with the same work array left behind.
TEST(HuffmanTree, BuildMatchesResortingAfterEveryMerge) {
    for (const std::vector<uint32_t>& set : TreeCountSets()) {
        std::vector<uint32_t> fast(set), reference(set);
        CHuffmanDecoder a;
        CReferenceTree b;
        const CHuffmanNode* ra = a.BuildTree(fast.data());
        const CHuffmanNode* rb = b.Build(reference.data());
        ASSERT_TRUE(SameTree(ra, rb));
        ASSERT_EQ(fast, reference);
    }
}

// The table decoder gives exactly the pixels of the walk one bit at a time, and leaves every other
// byte of the output as it was: on every kind of tree, on random (damaged) data and on long runs of
// equal bits that follow the longest codes, for records and lines of every length.
TEST(HuffmanDecodeEdge, TableAgreesWithTheBitWalk) {
    uint32_t x = 99;
    auto rnd = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    int set = 0;
    for (std::vector<uint32_t>& counts : TreeCountSets()) {
        CHuffmanDecoder decoder;
        ASSERT_NE(decoder.BuildTree(counts.data()), nullptr);
        for (int nIn : {1, 2, 8, 9, 10, 17, 1 + static_cast<int>(rnd() % 400), 9000}) {
            std::vector<uint8_t> in(static_cast<size_t>(nIn));
            for (size_t i = 0; i < in.size();) {
                // Stretches of random bytes, of all zeros and of all ones.
                const unsigned kind = rnd() % 3;
                const size_t run = std::min<size_t>(in.size() - i, 1 + rnd() % 80);
                for (size_t j = 0; j < run; ++j, ++i)
                    in[i] = kind == 0 ? static_cast<uint8_t>(rnd()) : kind == 1 ? 0x00 : 0xFF;
            }
            for (int nOut : {1, 2, 7, 8, 9, 31, 32, 33, 100, 800, 4096, 4097, 6000}) {
                std::vector<uint8_t> a(static_cast<size_t>(nOut) + 16, 0x5A), b(a);
                EXPECT_EQ(decoder.DecodeLine(in.data(), a.data(), nIn, nOut),
                          decoder.DecodeLineByBits(in.data(), b.data(), nIn, nOut));
                ASSERT_EQ(a, b) << "set " << set << " nIn " << nIn << " nOut " << nOut;
            }
        }
        ++set;
    }
}

// A single non-zero count makes the root a leaf: every bit then stands for that difference.
TEST(HuffmanDecodeEdge, SingleLeafTree) {
    std::vector<uint32_t> counts(512);
    counts[Diff(0)] = 5;
    CHuffmanDecoder decoder;
    const CHuffmanNode* root = decoder.BuildTree(counts.data());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsLeaf());
    const uint8_t in[] = {42, 0};
    uint8_t out[6] = {};
    decoder.DecodeLine(in, out, 2, 5);
    const uint8_t want[] = {42, 42, 42, 42, 42, 0};
    EXPECT_EQ(std::memcmp(out, want, 6), 0);
}

// A compressed file made from bytes: label records, an image histogram over two records, the encoding
// histogram, engineering and line header tables, then one record per line.
std::string CmprsFile(std::vector<std::string> extraLabel, const std::vector<std::string>& lines,
                      bool lineHeaders = true) {
    std::vector<uint32_t> hist(256);
    for (uint32_t i = 0; i < 256; ++i)
        hist[i] = i * 3 + 1;
    std::vector<uint32_t> enc(511);
    enc[Diff(0)] = 2;
    enc[Diff(-1)] = 1;
    enc[Diff(1)] = 1;
    const std::string h = Counts32(hist), e = Counts32(enc);
    std::vector<std::string> label = {kSfdu,
                                      "RECORD_BYTES = 836",
                                      "^IMAGE_HISTOGRAM = 10",
                                      "^ENCODING_HISTOGRAM = 12",
                                      "^ENGINEERING_TABLE = 14",
                                      "^IMAGE = 16",
                                      "LINES = " + std::to_string(lines.size()),
                                      "LINE_SAMPLES = 6",
                                      "SAMPLE_BITS = 8"};
    if (lineHeaders)
        label.push_back("^LINE_HEADER_TABLE = 15");
    for (const std::string& x : extraLabel)
        label.push_back(x);
    label.push_back("END");
    std::string s;
    for (const std::string& l : label)
        s += Record(l);
    s += Record(h.substr(0, 1001)) + Record(h.substr(1001)); // odd first record: one pad byte
    s += Record(e.substr(0, 2000)) + Record(e.substr(2000));
    s += Record(std::string(242, 'E'));
    if (lineHeaders)
        for (int i = 0; i < 2; ++i)
            s += Record(std::string(32736, 'H'));
    for (const std::string& l : lines)
        s += Record(l);
    return s;
}

TEST(CmprsFileDecode, ObjectsInOrderThenLines) {
    // Line 1 is longer than its 6 pixels: the extra codes are not written.
    const std::vector<std::string> lines = {"\x0A" + Bits("1 00 00 01 1"),
                                            "\x14" + Bits("01 01 1 1 1 00 00 00 00"), "\x1E"};
    for (bool lineHeaders : {true, false}) {
        SCOPED_TRACE(lineHeaders);
        TempDir dir;
        WriteWholeFile(dir / "C.IMQ", CmprsFile({}, lines, lineHeaders));
        DocEnv env;
        CPDSCmprsDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(dir / "C.IMQ"));
        EXPECT_TRUE(env.ui.messages.empty());
        EXPECT_EQ(std::memcmp(DocLine(doc, 0), "\x0A\x0A\x0B\x0C\x0B\x0B", 6), 0);
        EXPECT_EQ(std::memcmp(DocLine(doc, 1), "\x14\x13\x12\x12\x12\x12", 6), 0);
        EXPECT_EQ(std::memcmp(DocLine(doc, 2), "\x1E\0\0\0\0\0", 6), 0);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(doc.GetHistogram()[i], i * 3 + 1);
    }
}

// A compressed label of 16-bit samples asks for two bytes a pixel; decoding stays inside each row.
TEST(CmprsFileDecode, SixteenBitLabelStaysInsideItsRows) {
    std::string file = CmprsFile(
        {},
        {"\x0A" + Bits("1 1 1 1 1 1 1 1 1 1 1 1 1 1"), "\x14" + Bits("00 00 00 00 00 00 00 00 00 00 00 00")},
        false);
    file.replace(file.find("SAMPLE_BITS = 8"), 15, "SAMPLE_BITS =16");
    TempDir dir;
    WriteWholeFile(dir / "C.IMQ", file);
    DocEnv env;
    CPDSCmprsDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "C.IMQ"));
    ASSERT_EQ(doc.GetLabel()->GetLineBytes(), 12);
    ASSERT_EQ(DIBStride(6, 8), 8u);
    EXPECT_EQ(std::memcmp(DocLine(doc, 0), "\x0A\x0A\x0A\x0A\x0A\x0A\x0A\x0A", 8), 0);
    EXPECT_EQ(std::memcmp(DocLine(doc, 1), "\x14\x15\x16\x17\x18\x19\x1A\x1B", 8), 0);
}

// The objects are read by presence, not position: without ^IMAGE_HISTOGRAM the encoding histogram
// is taken from the image histogram's records, and the codes come out wrong.
TEST(CmprsFileDecode, MissingPointerShiftsTheObjects) {
    TempDir dir;
    std::string file = CmprsFile({}, {"\x0A" + Bits("1 00 00 01 1")});
    file.replace(file.find("^IMAGE_HISTOGRAM = 10"), 21, "^IMAGE_HISTOGRAM =  0");
    WriteWholeFile(dir / "C.IMQ", file);
    DocEnv env;
    CPDSCmprsDoc doc;
    // The engineering table is then the encoding histogram's second record and the line header
    // table starts at the engineering table: the file still opens, with the wrong codes.
    ASSERT_TRUE(doc.OnOpenDocument(dir / "C.IMQ"));
    EXPECT_NE(std::memcmp(DocLine(doc, 0), "\x0A\x0A\x0B\x0C\x0B\x0B", 6), 0);
}

} // namespace
