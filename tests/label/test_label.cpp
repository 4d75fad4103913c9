/*
 * Feeds label text to CPDSLabel one line at a time and checks what comes out at each stage.
 * Parsing turns lines into entries, lookups read those entries, and ComputeLayout derives the
 * image's position, line size, colours and product from them. The order matters: the lines have to
 * be added before ComputeLayout is called, and the layout getters are read only after it has
 * succeeded. Whether a quote is open carries over from line to line, so an entry can depend on the
 * lines before it.
 */
#include "label/PDSLabel.h"

#include <gtest/gtest.h>

namespace {
// Lines go in without line ends and in the given order, which matters for quotes that run over
// lines and for repeated keywords.
std::unique_ptr<CPDSLabel> LabelOf(std::initializer_list<const char*> lines) {
    auto label = std::make_unique<CPDSLabel>();
    for (const char* line : lines)
        label->AddLine(line);
    return label;
}
} // namespace

TEST(LabelParse, SplitsKeywordValueAndComment) {
    struct {
        const char* line;
        const char* keyword;
        const char* value;
        const char* comment;
    } cases[] = {
        {"LINES=800", "LINES", "800", ""},
        {"  RECORD_BYTES   = 836 ", "RECORD_BYTES", "836", ""},
        {"KEY = \"A B\"", "KEY", "A B", ""},
        {"KEY = {X, Y}", "KEY", "X, Y", ""},
        {"DATA_SET_ID = \"VO1/VO2-M-VIS-5-DIM-B-V1.0\"", "DATA_SET_ID", "VO1/VO2-M-VIS-5-DIM-B-V1.0", ""},
        {"TARGET_NAME", "TARGET_NAME", "", ""},
        {"EXPOSURE = 0.96 /* seconds */", "EXPOSURE", "0.96", " seconds */"},
        // Only the first "/" counts: the comment stays part of the value.
        {"ID = A/B /* c */", "ID", "A/B /* c */", ""},
        {"/* only a comment */", "", "", " only a comment */"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"KEY =", "KEY", "", ""},
    };
    for (const auto& c : cases) {
        auto label = LabelOf({c.line});
        // Even an empty or blank line makes one entry. The check also guards the index below.
        ASSERT_EQ(label->GetEntries().size(), 1u) << c.line;
        const CPDSKeyword& k = *label->GetEntries()[0];
        EXPECT_EQ(k.GetKeyword(), c.keyword) << c.line;
        EXPECT_EQ(k.GetValue(), c.value) << c.line;
        // The comment is kept as it stands after the opening mark, with its leading space and its
        // closing mark.
        EXPECT_EQ(k.GetComment(), c.comment) << c.line;
    }
}

// Continuation lines are joined with a single space. The quote that ends the third line closes the
// value, so NEXT is parsed as a keyword again and two entries result.
TEST(LabelParse, QuotedValueRunsOverLines) {
    auto label = LabelOf({"NOTE = \"A", "B", "C\"", "NEXT = 1"});
    EXPECT_EQ(label->Lookup("NOTE"), "A B C");
    EXPECT_EQ(label->Lookup("NEXT"), "1");
    EXPECT_FALSE(label->IsQuoteOpen());
    EXPECT_EQ(label->GetEntries().size(), 2u);
}

// The blank line adds an empty entry while the quote stays open. The following text is joined to
// the newest entry, giving a space and B there, and NOTE keeps only A. The closing quote then lets
// X start the third entry.
TEST(LabelParse, BlankLineInsideQuoteBecomesItsOwnEntryAndTakesTheRest) {
    auto label = LabelOf({"NOTE = \"A", "", "B\"", "X = 1"});
    EXPECT_EQ(label->Lookup("NOTE"), "A");
    ASSERT_EQ(label->GetEntries().size(), 3u);
    EXPECT_EQ(label->GetEntries()[1]->GetValue(), " B") << "joined to the empty entry, not the quoted one";
    EXPECT_EQ(label->Lookup("X"), "1");
}

// A quote counts as closed only where it ends the line, so a unit behind it keeps the value open.
// The second label shows that this state belongs to each label and does not leak into the next.
TEST(LabelParse, TextAfterClosingQuoteLeavesTheQuoteOpen) {
    auto label = LabelOf({"UNIT = \"A\" <M>"});
    EXPECT_TRUE(label->IsQuoteOpen());
    auto fresh = LabelOf({"X = 1"});
    EXPECT_FALSE(fresh->IsQuoteOpen()) << "each label starts with the quote closed";
}

// The first of two equal keywords wins and case matters. Numbers skip leading blanks and tabs,
// accept a sign and stop at the first character that is no digit, so -7x is -7. 4294967297 is 2^32
// + 1 and wraps to 1.
TEST(LabelLookup, ExactFirstMatchAndNumbers) {
    auto label = LabelOf({"LINES = 800", "LINES = 900", "RECORD_BYTES = 836 <BYTES>", "P = +12", "N = -7x",
                          "W = 4294967297", "T = \t 5"});
    EXPECT_EQ(label->Lookup("LINES"), "800");
    EXPECT_EQ(label->Lookup("lines"), "");
    EXPECT_EQ(label->LookupLong("RECORD_BYTES"), 836);
    EXPECT_EQ(label->LookupLong("P"), 12);
    EXPECT_EQ(label->LookupLong("N"), -7);
    EXPECT_EQ(label->LookupLong("W"), 1) << "overflow wraps at 32 bits";
    EXPECT_EQ(label->LookupLong("T"), 5);
    // A missing keyword reads as 0, so a caller cannot tell it from a stored 0.
    EXPECT_EQ(label->LookupLong("MISSING"), 0);
    // Addresses are compared, not texts: neither keyword exists, and both lookups must refer to
    // the same empty string.
    EXPECT_EQ(&label->Lookup("A"), &label->Lookup("B")) << "one shared empty text";
}

// When ok is false the remaining values are fillers that the loop never compares.
struct LayoutCase {
    std::vector<const char*> lines;
    bool ok;
    int imageRecord, lineBytes, suffix, colors;
    bool pointerForm;
};

// Line bytes round up to whole bytes: 801 samples of 4 bits are 400.5, so 401. The suffix is what
// the record has left after prefix and line: 500 - 401 = 99, and 1000 - 200 - 800 = 0. Without an
// image pointer the image starts after the label records, 2 + 1 = 3. Colours stop at 256 even for
// 16 bits. In the last row both sizes are negative (40000 - 65536 = -25536, and -8), so their
// product alone would look valid.
TEST(Layout, Table) {
    const LayoutCase cases[] = {
        {{"RECORD_BYTES = 836", "^IMAGE = 12", "LINES = 800", "LINE_SAMPLES = 800", "SAMPLE_BITS = 8"},
         true,
         12,
         800,
         36,
         256,
         false},
        {{"RECORD_BYTES = 836", "^IMAGE = 12 <BYTES>", "LINES = 1", "LINE_SAMPLES = 800", "SAMPLE_BITS = 8"},
         true,
         12,
         800,
         36,
         256,
         false},
        {{"RECORD_BYTES = 1", "^IMAGE = (\"IMAGE.IMG\", 3)", "LINES = 1", "LINE_SAMPLES = 1",
          "SAMPLE_BITS = 8"},
         true,
         3,
         1,
         0,
         256,
         true},
        {{"RECORD_BYTES = 1", "^IMAGE = \"IMAGE.IMG\"", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 8"},
         true,
         0,
         1,
         0,
         256,
         true},
        {{"RECORD_BYTES = 1", "^IMAGE = 0", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 8"},
         true,
         0,
         1,
         0,
         256,
         true},
        {{"RECORD_BYTES = 10", "LABEL_RECORDS = 2", "IMAGE_LINES = 3", "LINE_SAMPLES = 10",
          "SAMPLE_BITS = 8"},
         true,
         3,
         10,
         0,
         256,
         false},
        {{"RECORD_BYTES = 10", "LABEL_RECORDS = 2", "^IMAGE_HISTOGRAM = 2", "LINES = 3", "LINE_SAMPLES = 10",
          "SAMPLE_BITS = 8"},
         false,
         0,
         0,
         0,
         0,
         false},
        {{"RECORD_BYTES = 500", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 801", "SAMPLE_BITS = 4"},
         true,
         2,
         401,
         99,
         16,
         false},
        {{"RECORD_BYTES = 500", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 801", "SAMPLE_BITS = 1"},
         true,
         2,
         101,
         399,
         2,
         false},
        {{"RECORD_BYTES = 2000", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 800", "SAMPLE_BITS = 16"},
         true,
         2,
         1600,
         400,
         256,
         false},
        {{"RECORD_BYTES = 1000", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 800", "SAMPLE_BITS = 8",
          "LINE_PREFIX_BYTES = 200"},
         true,
         2,
         800,
         0,
         256,
         false},
        {{"RECORD_BYTES = 100", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 8", "SAMPLE_BITS = 12"},
         false,
         0,
         0,
         0,
         0,
         false},
        {{"RECORD_BYTES = 100", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 8", "SAMPLE_BITS = 32"},
         false,
         0,
         0,
         0,
         0,
         false},
        {{"RECORD_BYTES = 0", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 8", "SAMPLE_BITS = 8"},
         false,
         0,
         0,
         0,
         0,
         false},
        {{"RECORD_BYTES = 10", "^IMAGE = 2", "LINES = 0", "LINE_SAMPLES = 8", "SAMPLE_BITS = 8"},
         false,
         0,
         0,
         0,
         0,
         false},
        // 70000 keeps its low 16 bits (4464); 40000 becomes negative and describes no image.
        {{"RECORD_BYTES = 10", "^IMAGE = 2", "LINES = 70000", "LINE_SAMPLES = 8", "SAMPLE_BITS = 8"},
         true,
         2,
         8,
         2,
         256,
         false},
        {{"RECORD_BYTES = 10", "^IMAGE = 2", "LINES = 40000", "LINE_SAMPLES = -8", "SAMPLE_BITS = 8"},
         false,
         0,
         0,
         0,
         0,
         false},
    };
    for (const auto& c : cases) {
        // Lines accumulate and the first match wins, so each case needs a label of its own.
        auto label = std::make_unique<CPDSLabel>();
        for (const char* line : c.lines)
            label->AddLine(line);
        // The second line names the case in messages, so each case must have at least two lines.
        std::string where = c.lines[1];
        ASSERT_EQ(label->ComputeLayout(), c.ok) << where;
        if (!c.ok)
            continue;
        EXPECT_EQ(label->GetImageRecord(), c.imageRecord) << where;
        EXPECT_EQ(label->GetLineBytes(), c.lineBytes) << where;
        EXPECT_EQ(label->GetLineSuffixBytes(), c.suffix) << where;
        EXPECT_EQ(label->GetColors(), c.colors) << where;
        EXPECT_EQ(label->IsPointerForm(), c.pointerForm) << where;
    }
}

// A data set ID, once present, decides alone: with UNKNOWN the spacecraft VOYAGER_1 is not
// consulted, and a DIM ID outranks VOYAGER_2. The match is case-sensitive and needs enough of the
// ID, since IHW- by itself gives no product, but the version at the end may be absent, as in the
// SLOPE row.
TEST(Layout, ProductRecognition) {
    struct {
        const char* dataSet;
        const char* spacecraft;
        PDSProduct product;
    } cases[] = {
        {nullptr, "VOYAGER_2", PRODUCT_VOYAGER},
        {nullptr, "VIKING", PRODUCT_NONE},
        {"VO1/VO2-M-VIS-5-DIM-B-V1.0", "VOYAGER_2", PRODUCT_VO_DIM},
        {"vo1/vo2-m-vis-5-dim", nullptr, PRODUCT_NONE},
        {"VO1/VO2-M-VIS-5-DTM-V1.0", nullptr, PRODUCT_VO_DTM},
        {"VO1/VO2-M-VIS-2-EDR-V2.0", nullptr, PRODUCT_VO_EDR},
        {"GO-V/E-SSI-2-REDR-V1.0", nullptr, PRODUCT_GO_SSI_REDR},
        {"MGN-V-RDRS-5-MIDR-FULL-RES-V1.0", nullptr, PRODUCT_MGN_MIDR},
        {"MGN-V-RDRS-5-GDR-EMISSIVITY-V1.0", nullptr, PRODUCT_MGN_GDR_EMISSIVITY},
        {"MGN-V-RDRS-5-GDR-REFLECTIVITY-V1", nullptr, PRODUCT_MGN_GDR_REFLECTIVITY},
        {"MGN-V-RDRS-5-GDR-SLOPE", nullptr, PRODUCT_MGN_GDR_SLOPE},
        {"MGN-V-RDRS-5-GDR-TOPOGRAPHIC-DATA", nullptr, PRODUCT_MGN_GDR_TOPOGRAPHIC},
        {"IHW-C-LSPN-2-DIDR-HALLEY-V1.0", nullptr, PRODUCT_IHW_COMET},
        {"IHW-", nullptr, PRODUCT_NONE},
        {"UNKNOWN", "VOYAGER_1", PRODUCT_NONE},
    };
    for (const auto& c : cases) {
        auto label = std::make_unique<CPDSLabel>();
        // The smallest label that ComputeLayout accepts; the product is read only after that call.
        for (const char* line :
             {"RECORD_BYTES = 1", "^IMAGE = 1", "LINES = 1", "LINE_SAMPLES = 1", "SAMPLE_BITS = 8"})
            label->AddLine(line);
        // A null pointer leaves the keyword out altogether, which differs from giving it an
        // unknown value.
        if (c.dataSet)
            label->AddLine((std::string("DATA_SET_ID = \"") + c.dataSet + "\"").c_str());
        if (c.spacecraft)
            label->AddLine((std::string("SPACECRAFT_NAME = ") + c.spacecraft).c_str());
        ASSERT_TRUE(label->ComputeLayout());
        EXPECT_EQ(label->GetProduct(), c.product) << (c.dataSet ? c.dataSet : c.spacecraft);
    }
}
