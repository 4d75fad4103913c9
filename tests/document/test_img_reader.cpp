// The uncompressed reader: text label lines, fixed-length records, 16-, 4-, 1- and 8-bit lines, the
// stored histogram and the counted one.
#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kSfdu = "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL";

// An uncompressed file: the label padded to whole records, then each object from a record of its own.
// In the label "{1}", "{2}", ... stand for the first record of object 1, 2, ...
std::string ImgFile(int recordBytes, std::vector<std::string> lines,
                    const std::vector<std::string>& objects) {
    std::string label = std::string(kSfdu) + "\r\nRECORD_BYTES = " + std::to_string(recordBytes) + "\r\n";
    for (const std::string& l : lines)
        label += l + "\r\n";
    label += "END\r\n";
    const size_t rb = static_cast<size_t>(recordBytes);
    label.resize((label.size() + rb - 1) / rb * rb, ' ');
    size_t record = label.size() / rb + 1;
    std::string body;
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string mark = "{" + std::to_string(i + 1) + "}";
        const std::string n = std::to_string(record);
        if (size_t p = label.find(mark); p != std::string::npos)
            label.replace(p, 3, std::string(3 - n.size(), ' ') + n);
        std::string obj = objects[i];
        obj.resize((obj.size() + rb - 1) / rb * rb, '\0');
        record += obj.size() / rb;
        body += obj;
    }
    return label + body;
}

std::unique_ptr<CPDSImgDoc> OpenImg(const TempDir& dir, const std::string& bytes) {
    WriteWholeFile(dir / "T.IMG", bytes);
    auto doc = std::make_unique<CPDSImgDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(dir / "T.IMG"));
    return doc;
}

TEST(Img16Bit, ByteOrderOfSamplesAndDisplayBytes) {
    struct {
        const char* sampleType;
        uint16_t sample;
        uint8_t display;
    } cases[] = {
        {"SAMPLE_TYPE = MSB_INTEGER", 0x1234, 0x12},     {"SAMPLE_TYPE = LSB_INTEGER", 0x3412, 0x34},
        {"SAMPLE_TYPE = \"MSB_INTEGER\"", 0x1234, 0x12}, // quotes are not part of the value
        {"SAMPLE_TYPE = MSB_INTEGER_X", 0x3412, 0x34},   {"NOTE = none", 0x3412, 0x34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleType);
        TempDir dir;
        DocEnv env;
        // Two lines of two samples; the second line's samples are 0xAB 0xCD twice.
        auto doc = OpenImg(
            dir,
            ImgFile(4, {"^IMAGE = {1}", "LINES = 2", "LINE_SAMPLES = 2", "SAMPLE_BITS = 16", c.sampleType},
                    {std::string("\x12\x34\x12\x34\xAB\xCD\xAB\xCD", 8)}));
        const uint8_t* s = doc->GetSamples16();
        ASSERT_NE(s, nullptr);
        // Bottom line first: the file's first line is the buffer's last, held least significant byte first.
        EXPECT_EQ(s[4] | s[5] << 8, c.sample);
        EXPECT_EQ(s[6] | s[7] << 8, c.sample);
        EXPECT_EQ(DocLine(*doc, 0)[0], c.display);
        EXPECT_EQ(DocLine(*doc, 0)[1], c.display);
        const bool msb = c.sample == 0x1234;
        EXPECT_EQ(s[0] | s[1] << 8, msb ? 0xABCD : 0xCDAB);
        EXPECT_EQ(DocLine(*doc, 1)[0], msb ? 0xAB : 0xCD);
        // The counted histogram sees the displayed high bytes.
        EXPECT_EQ(doc->GetHistogram()[c.display], 2u);
    }
}

// Three 4-bit samples: two line bytes in a row of four; padding nibbles count at 0. Each nibble counts at
// 16 times its value, the low ones as the high ones: the second file's low nibbles are 8 and above, where
// a count that dropped a nibble's top bit would show.
TEST(Img4Bit, OddWidthRowAndHistogram) {
    const struct {
        const char* name;
        std::string lines;                          // the file's two lines of two bytes
        std::vector<std::pair<int, uint32_t>> want; // the histogram's non-zero entries
    } cases[] = {
        {"low values", std::string("\x12\x30\xF1\x00", 4), {{0, 11}, {16, 2}, {32, 1}, {48, 1}, {240, 1}}},
        {"low nibbles of 8 and above",
         std::string("\x9A\xB0\x8F\xE0", 4),
         {{0, 10}, {128, 1}, {144, 1}, {160, 1}, {176, 1}, {224, 1}, {240, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DocEnv env;
        auto doc = OpenImg(
            dir, ImgFile(2, {"^IMAGE = {1}", "LINES = 2", "LINE_SAMPLES = 3", "SAMPLE_BITS = 4"}, {c.lines}));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetLabel()->GetLineBytes(), 2);
        EXPECT_EQ(DIBColors(doc->GetDIB())[1].rgbRed, 16);
        EXPECT_EQ(std::memcmp(DocLine(*doc, 0), (c.lines.substr(0, 2) + std::string(2, '\0')).data(), 4), 0);
        EXPECT_EQ(std::memcmp(DocLine(*doc, 1), (c.lines.substr(2, 2) + std::string(2, '\0')).data(), 4), 0);
        uint32_t want[256] = {};
        for (const auto& [level, count] : c.want)
            want[level] = count;
        for (int level = 0; level < 256; ++level)
            EXPECT_EQ(doc->GetHistogram()[level], want[level]) << "level " << level;
    }
}

// 801 one-bit samples: 101 bytes a line read into rows of 104.
TEST(Img1Bit, Width801) {
    std::string line0(101, '\0'), line1(101, '\0');
    line0[0] = '\xFF';
    line0[100] = '\x80'; // sample 800
    line1[50] = '\x01';
    TempDir dir;
    DocEnv env;
    auto doc =
        OpenImg(dir, ImgFile(101, {"^IMAGE = {1}", "LINES = 2", "LINE_SAMPLES = 801", "SAMPLE_BITS = 1"},
                             {line0 + line1}));
    ASSERT_EQ(doc->GetLabel()->GetLineBytes(), 101);
    ASSERT_EQ(DIBStride(801, 1), 104u);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 0), line0.data(), 101), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 1), line1.data(), 101), 0);
    EXPECT_EQ(DocLine(*doc, 0)[101], 0);
    const RGBQUAD* table = DIBColors(doc->GetDIB());
    EXPECT_EQ(table[0].rgbRed, 0);
    EXPECT_EQ(table[1].rgbRed, 128); // black and mid grey, not white
    EXPECT_EQ(doc->GetHistogram()[128], 10u);
    EXPECT_EQ(doc->GetHistogram()[0], 2u * 104u * 8u - 10u);
}

TEST(Img8Bit, HistogramCountsOnlyThePixelsOfEachRow) {
    TempDir dir;
    DocEnv env;
    auto doc =
        OpenImg(dir, ImgFile(801, {"^IMAGE = {1}", "LINES = 3", "LINE_SAMPLES = 801", "SAMPLE_BITS = 8"},
                             {std::string(3 * 801, '\x07')}));
    EXPECT_EQ(doc->GetHistogram()[7], 3u * 801u);
    EXPECT_EQ(doc->GetHistogram()[0], 0u);
}

// Small and large images, rows with and without padding: the counts are those of the pixels alone,
// whichever way they are counted.
TEST(Img8Bit, CountedHistogramOfSmallAndLargeImages) {
    struct {
        int width, lines;
    } cases[] = {{801, 3}, {13, 5}, {1021, 700}, {1024, 600}, {1023, 1024}};
    uint32_t x = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.lines);
        std::string image(static_cast<size_t>(c.width) * static_cast<size_t>(c.lines), '\0');
        for (size_t i = 0; i < image.size(); ++i) {
            // Runs of one value now and then, as in real images, between noise.
            x = x * 1103515245u + 12345u;
            image[i] = (x >> 28) < 4 && i > 0 ? image[i - 1] : static_cast<char>(x >> 23);
        }
        std::vector<uint32_t> want(256);
        for (char b : image)
            ++want[static_cast<uint8_t>(b)];
        TempDir dir;
        DocEnv env;
        auto doc = OpenImg(dir, ImgFile(c.width,
                                        {"^IMAGE = {1}", "LINES = " + std::to_string(c.lines),
                                         "LINE_SAMPLES = " + std::to_string(c.width), "SAMPLE_BITS = 8"},
                                        {image}));
        EXPECT_EQ(std::vector<uint32_t>(doc->GetHistogram(), doc->GetHistogram() + 256), want);
    }
}

// ^IMAGE_HISTOGRAM: one record's first 1024 bytes when records are that long, else consecutive records.
TEST(ImgHistogram, GatheredFromRecords) {
    std::vector<uint32_t> counts(256);
    for (uint32_t i = 0; i < 256; ++i)
        counts[i] = 0x01020304u * (i + 1);
    const std::string hist = Counts32(counts);
    for (int recordBytes : {512, 1100, 1024}) {
        SCOPED_TRACE(recordBytes);
        std::string object = hist;
        object.resize(((1024 + static_cast<size_t>(recordBytes) - 1) / static_cast<size_t>(recordBytes)) *
                          static_cast<size_t>(recordBytes),
                      '\xEE'); // the rest of the last record is not part of the histogram
        TempDir dir;
        DocEnv env;
        auto doc = OpenImg(dir, ImgFile(recordBytes,
                                        {"^IMAGE_HISTOGRAM = {1}", "^IMAGE = {2}", "LINES = 1",
                                         "LINE_SAMPLES = 4", "SAMPLE_BITS = 8"},
                                        {object, "\x01\x02\x03\x04"}));
        EXPECT_EQ(std::memcmp(doc->GetHistogram(), counts.data(), 1024), 0);
        EXPECT_EQ(std::memcmp(DocLine(*doc, 0), "\x01\x02\x03\x04", 4), 0);
    }
}

// The file ends inside the image: what is there opens, the missing lines stay 0.
TEST(Img8Bit, TruncatedFileLeavesZeroLinesAtTheBottom) {
    std::string file =
        ImgFile(4, {"^IMAGE = {1}", "LINES = 4", "LINE_SAMPLES = 4", "SAMPLE_BITS = 8"}, {"AAAABBBB"});
    file += "CC";
    TempDir dir;
    DocEnv env;
    auto doc = OpenImg(dir, file);
    EXPECT_TRUE(env.ui.messages.empty());
    EXPECT_EQ(std::memcmp(DocLine(*doc, 0), "AAAA", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 1), "BBBB", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 2), "CC\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 3), "\0\0\0\0", 4), 0);
    EXPECT_EQ(doc->GetHistogram()[0], 6u);
}

// Prefix bytes before and suffix bytes after each line are passed over.
TEST(Img8Bit, LinePrefixAndSuffix) {
    TempDir dir;
    DocEnv env;
    auto doc = OpenImg(dir, ImgFile(6,
                                    {"^IMAGE = {1}", "LINES = 2", "LINE_SAMPLES = 3", "SAMPLE_BITS = 8",
                                     "LINE_PREFIX_BYTES = 2", "LINE_SUFFIX_BYTES = 1"},
                                    {"ppABCsppDEFs"}));
    EXPECT_EQ(std::memcmp(DocLine(*doc, 0), "ABC", 3), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 1), "DEF", 3), 0);
}

// RECORD_BYTES larger than a line without prefix or suffix: the rest of each record is skipped.
TEST(Img8Bit, EachLineStartsItsRecord) {
    TempDir dir;
    DocEnv env;
    auto doc = OpenImg(dir, ImgFile(6, {"^IMAGE = {1}", "LINES = 2", "LINE_SAMPLES = 4", "SAMPLE_BITS = 8"},
                                    {"ABCDxxEFGHyy"}));
    EXPECT_EQ(std::memcmp(DocLine(*doc, 0), "ABCD", 4), 0);
    EXPECT_EQ(std::memcmp(DocLine(*doc, 1), "EFGH", 4), 0);
}

class TextLabelLines : public ::testing::Test {
protected:
    void Open(const std::string& content) {
        WriteWholeFile(dir / "L.IMG", content);
        ASSERT_TRUE(file.Open(dir / "L.IMG", CFile::modeRead));
    }
    TempDir dir;
    FakeUI ui;
    ScopedServices services{&ui, nullptr};
    CPDSImgDoc doc;
    CFile file;
    char buffer[512];
};

TEST_F(TextLabelLines, LineEndsAndLongLines) {
    Open(std::string(600, 'a') + "\nB = 1\r\n" + std::string(511, 'c') + "\r\nlone\rcr\n" +
         std::string(511, 'd') + "\n\nlast");
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 512);
    EXPECT_EQ(std::string(buffer), std::string(511, 'a'));
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 5);
    EXPECT_STREQ(buffer, "B = 1");
    // 511 characters and a carriage return fill the buffer: cut, and the line feed passed over.
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 512);
    EXPECT_EQ(std::string(buffer), std::string(511, 'c'));
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 7);
    EXPECT_STREQ(buffer, "lone\rcr");
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 511);
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(ui.messages.empty());
    try {
        doc.ReadLabelLine(&file, buffer, 512);
        ADD_FAILURE() << "no exception at the end of the file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::generic);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unexpected End Of File");
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

// A long last line cut at the end of the file is no error.
TEST_F(TextLabelLines, CutLineMayEndTheFile) {
    Open(std::string(700, 'x'));
    EXPECT_EQ(doc.ReadLabelLine(&file, buffer, 512), 512);
    EXPECT_EQ(file.GetPosition(), 700);
    EXPECT_TRUE(ui.messages.empty());
}

// What reading one byte at a time gives for the label line at pos: the answer, the text and where the
// file is left; none when the file ends first.
struct ByteByByteLine {
    int n;
    std::string text;
    size_t pos;
};
std::optional<ByteByByteLine> ReadLineByBytes(const std::string& s, size_t pos, int nMax) {
    std::string text;
    for (;;) {
        if (static_cast<int>(text.size()) == nMax) {
            while (pos < s.size() && s[pos++] != '\n') {
            }
            return ByteByByteLine{nMax, text.substr(0, static_cast<size_t>(nMax) - 1), pos};
        }
        if (pos >= s.size())
            return std::nullopt;
        const char c = s[pos++];
        if (c == '\n') {
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            return ByteByByteLine{static_cast<int>(text.size()), text, pos};
        }
        text += c;
    }
}

// Lines are taken from blocks read ahead, yet every answer, text and file position is the one of
// reading a byte at a time: lines around the block length and the buffer length, every line end,
// and files that end inside a line.
TEST_F(TextLabelLines, ReadAheadMatchesByteByByte) {
    uint32_t x = 3;
    auto rnd = [&x] { return (x = x * 1103515245u + 12345u) >> 8; };
    const size_t lengths[] = {0, 1, 126, 127, 128, 129, 130, 255, 256, 257, 510, 511, 512, 513, 700};
    const char* const ends[] = {"\n", "\r\n", "\r", "\r\r\n"};
    for (int round = 0; round < 6; ++round) {
        std::string content;
        for (int i = 0; i < 40; ++i) {
            content += std::string(lengths[rnd() % std::size(lengths)], static_cast<char>('a' + rnd() % 26));
            content += ends[rnd() % std::size(ends)];
        }
        if (round % 2)
            content += std::string(lengths[rnd() % std::size(lengths)], 'z'); // no line end at the end
        Open(content);
        for (int nMax : {1, 2, 127, 128, 129, 512}) {
            SCOPED_TRACE(nMax);
            file.Seek(0, CFile::begin);
            std::vector<char> line(static_cast<size_t>(nMax));
            size_t pos = 0;
            for (;;) {
                const auto want = ReadLineByBytes(content, pos, nMax);
                if (!want) {
                    EXPECT_THROW(doc.ReadLabelLine(&file, line.data(), nMax), CFileException);
                    break;
                }
                ASSERT_EQ(doc.ReadLabelLine(&file, line.data(), nMax), want->n) << pos;
                ASSERT_EQ(std::string(line.data()), want->text) << pos;
                ASSERT_EQ(file.GetPosition(), static_cast<int64_t>(want->pos));
                pos = want->pos;
            }
        }
        file.Close();
    }
}

// Lines read many at a time give the bytes of seeking and reading line by line and leave the file
// where that does: prefix and suffix bytes, a file that ends before the image or inside any prefix,
// line or suffix, many blocks of lines, and lines that overlap because RECORD_BYTES is shorter than
// a line.
TEST(ImgLines, ReadAheadMatchesLineByLine) {
    struct Case {
        int bits, width, lines, prefix, suffix, recordBytes;
        std::vector<long> keep; // image bytes left in the file; empty: every length
    } cases[] = {
        {8, 5, 4, 0, 0, 5, {}},
        {8, 3, 5, 2, 1, 6, {}},
        {16, 3, 4, 1, 2, 9, {}},
        {16, 21, 3, 0, 0, 42, {}}, // sixteen samples at a time, then the rest one by one
        {8, 10, 4, 0, 0, 7, {}},   // suffix 7 - 10: each line starts 3 bytes before the last one ends
        {16, 4000, 70, 3, 5, 8008, {-1, 50 * 8008 + 1004, 32 * 8008, 32 * 8008 + 2, 64 * 8008 + 8005}},
    };
    uint32_t x = 5;
    auto rnd = [&x] { return static_cast<char>((x = x * 1103515245u + 12345u) >> 24); };
    for (const Case& c : cases) {
        const int lineBytes = c.bits == 16 ? 2 * c.width : c.width;
        const int prefix = c.prefix;
        const int suffix = c.prefix == 0 && c.suffix == 0 ? c.recordBytes - lineBytes : c.suffix;
        std::vector<std::string> label = {
            "^IMAGE = {1}", "LINES = " + std::to_string(c.lines), "LINE_SAMPLES = " + std::to_string(c.width),
            "SAMPLE_BITS = " + std::to_string(c.bits), "SAMPLE_TYPE = MSB_INTEGER"};
        if (c.prefix)
            label.push_back("LINE_PREFIX_BYTES = " + std::to_string(c.prefix));
        if (c.suffix)
            label.push_back("LINE_SUFFIX_BYTES = " + std::to_string(c.suffix));
        std::string image(static_cast<size_t>(c.lines) * static_cast<size_t>(c.recordBytes), '\0');
        for (char& b : image)
            b = rnd();
        const std::string whole = ImgFile(c.recordBytes, label, {image});
        const size_t start = whole.size() - image.size();
        std::vector<long> keeps = c.keep;
        if (keeps.empty())
            for (long k = 0; k <= static_cast<long>(image.size()); ++k)
                keeps.push_back(k);
        for (long keep : keeps) {
            SCOPED_TRACE(testing::Message() << c.bits << "-bit width " << c.width << " keep " << keep);
            const std::string bytes = keep < 0 ? whole : whole.substr(0, start + static_cast<size_t>(keep));
            TempDir dir;
            DocEnv env;
            auto doc = OpenImg(dir, bytes);
            // Line by line: seek over the prefix, read what the file still has, seek over the suffix.
            int64_t pos = static_cast<int64_t>(start);
            for (int k = 0; k < c.lines; ++k) {
                pos += prefix;
                const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(bytes.size()) - pos, 0, lineBytes);
                std::string want(static_cast<size_t>(lineBytes), '\0');
                if (n > 0)
                    want.replace(0, static_cast<size_t>(n), bytes, static_cast<size_t>(pos),
                                 static_cast<size_t>(n));
                pos += n + suffix;
                const uint8_t* shown = DocLine(*doc, k);
                if (c.bits == 8) {
                    ASSERT_EQ(std::memcmp(shown, want.data(), want.size()), 0) << "line " << k;
                    continue;
                }
                const uint8_t* samples = doc->GetSamples16() + static_cast<size_t>(c.lines - 1 - k) *
                                                                   static_cast<size_t>(lineBytes);
                for (int i = 0; i < c.width; ++i) {
                    ASSERT_EQ(samples[2 * i], static_cast<uint8_t>(want[static_cast<size_t>(2 * i + 1)]))
                        << k;
                    ASSERT_EQ(samples[2 * i + 1], static_cast<uint8_t>(want[static_cast<size_t>(2 * i)]))
                        << k;
                    ASSERT_EQ(shown[i], static_cast<uint8_t>(want[static_cast<size_t>(2 * i)])) << k;
                }
            }
            CFile file;
            ASSERT_TRUE(file.Open(dir / "T.IMG", CFile::modeRead));
            doc->ReadImage(&file, doc->GetLabel(), doc->GetDIB(), nullptr);
            EXPECT_EQ(file.GetPosition(), pos);
        }
    }
}

TEST(ImgRecords, FixedLengthRecordReads) {
    TempDir dir;
    FakeUI ui;
    ScopedServices services(&ui, nullptr);
    // A document whose label gives RECORD_BYTES 5.
    WriteWholeFile(
        dir / "R.IMG",
        ImgFile(5, {"^IMAGE = {1}", "LINES = 1", "LINE_SAMPLES = 5", "SAMPLE_BITS = 8"}, {"abcdeFGHIJ"}) +
            "k");
    CPDSImgDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir / "R.IMG"));
    const int first = (doc.GetLabel()->GetImageRecord() - 1) * 5;
    CFile file;
    ASSERT_TRUE(file.Open(dir / "R.IMG", CFile::modeRead));
    file.Seek(first, CFile::begin);
    char buf[8] = {};
    // Asked for less than a record: the rest of it is passed over.
    EXPECT_EQ(doc.ReadRecord(&file, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(file.GetPosition(), first + 5);
    EXPECT_EQ(doc.ReadRecord(&file, buf, 8), 5);
    EXPECT_EQ(std::string(buf, 5), "FGHIJ");
    EXPECT_THROW(doc.ReadRecord(&file, buf, 8), CFileException);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unexpected End Of File");
}

} // namespace
