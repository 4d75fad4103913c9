// The Label window's rows: nesting by OBJECT/GROUP and by element paths, the filter, the text copy.
#include "info/LabelTree.h"

#include <gtest/gtest.h>

namespace {
// Lists the direct children in order and nothing deeper, so one comparison checks the count, the
// names and the order of a level.
std::vector<std::string> Keywords(const CLabelNode& n) {
    std::vector<std::string> out;
    for (const auto& c : n.children)
        out.push_back(c.keyword);
    return out;
}
} // namespace

TEST(LabelTree, ObjectsAndGroupsNest) {
    // Each row is keyword, value and comment. An opening row becomes a branch named by its value,
    // IMAGE and not OBJECT, and the matching end row leaves no row of its own. "Group" and
    // "End_Group" show that upper and lower case are treated alike.
    CLabelNode root = BuildLabelTree({{"PDS_VERSION_ID", "PDS3", ""},
                                      {"OBJECT", "IMAGE", ""},
                                      {"LINES", "10", "rows"},
                                      {"Group", "STATS", ""},
                                      {"MEAN", "4.5", ""},
                                      {"End_Group", "STATS", ""},
                                      {"END_OBJECT", "IMAGE", ""},
                                      {"TARGET_NAME", "MARS", ""},
                                      {"END_OBJECT", "", ""}}); // a stray end closes nothing: a row
    // TARGET_NAME is back at the top level, which shows that the end of IMAGE closed its branch.
    EXPECT_EQ(Keywords(root),
              (std::vector<std::string>{"PDS_VERSION_ID", "IMAGE", "TARGET_NAME", "END_OBJECT"}));
    const CLabelNode& image = root.children[1];
    EXPECT_TRUE(image.bBranch);
    EXPECT_EQ(Keywords(image), (std::vector<std::string>{"LINES", "STATS"}));
    EXPECT_EQ(image.children[0].comment, "rows");
    EXPECT_EQ(Keywords(image.children[1]), (std::vector<std::string>{"MEAN"}));
}

TEST(LabelTree, ElementPathsBecomeBranchesAndRepeatedElementsStaySeparate) {
    // Rows with the same leading path share a branch. The second axis_name would repeat an element
    // the current Axis_Array already holds, so it begins a new Axis_Array, and the elements row
    // after it goes there too.
    CLabelNode root =
        BuildLabelTree({{"Identification_Area/title", "T", ""},
                        {"Identification_Area/version_id", "1.0", ""},
                        {"File_Area_Observational/Array_2D_Image/Axis_Array/axis_name", "Line", ""},
                        {"File_Area_Observational/Array_2D_Image/Axis_Array/elements", "10", ""},
                        {"File_Area_Observational/Array_2D_Image/Axis_Array/axis_name", "Sample", ""},
                        {"File_Area_Observational/Array_2D_Image/Axis_Array/elements", "12", ""}});
    EXPECT_EQ(Keywords(root), (std::vector<std::string>{"Identification_Area", "File_Area_Observational"}));
    EXPECT_EQ(Keywords(root.children[0]), (std::vector<std::string>{"title", "version_id"}));
    const CLabelNode& array = root.children[1].children.at(0);
    EXPECT_EQ(Keywords(array), (std::vector<std::string>{"Axis_Array", "Axis_Array"}));
    // The second axis kept its own value, so it was neither merged into the first nor overwritten
    // by it.
    EXPECT_EQ(array.children[1].children[0].value, "Sample");
}

TEST(LabelTree, FilterKeepsMatchesWithTheirBranches) {
    CLabelNode root = BuildLabelTree({{"TARGET_NAME", "VENUS", ""},
                                      {"OBJECT", "IMAGE", ""},
                                      {"LINES", "1024", ""},
                                      {"LINE_SAMPLES", "1024", ""},
                                      {"END_OBJECT", "IMAGE", ""},
                                      {"OBJECT", "IMAGE_MAP_PROJECTION", ""},
                                      {"MAP_SCALE", "75", "metres"},
                                      {"END_OBJECT", "IMAGE_MAP_PROJECTION", ""}});
    // The match ignores case and may fall anywhere in the text: "line_s" finds LINE_SAMPLES but
    // not LINES, which has no underscore. The result is a separate tree, and root is filtered
    // again below.
    CLabelNode samples = FilterLabelTree(root, "line_s");
    ASSERT_EQ(Keywords(samples), (std::vector<std::string>{"IMAGE"}));
    EXPECT_EQ(Keywords(samples.children[0]), (std::vector<std::string>{"LINE_SAMPLES"}));
    // Values and comments match too; a matching branch keeps what it holds.
    EXPECT_EQ(Keywords(FilterLabelTree(root, "venus")), (std::vector<std::string>{"TARGET_NAME"}));
    // The word stands just in the comment of MAP_SCALE; its branch is kept so that the row still
    // has its place.
    EXPECT_EQ(Keywords(FilterLabelTree(root, "METRES")), (std::vector<std::string>{"IMAGE_MAP_PROJECTION"}));
    // Here the branch name itself matches, so MAP_SCALE stays although its own text does not
    // contain the filter.
    CLabelNode map = FilterLabelTree(root, "map_proj");
    ASSERT_EQ(map.children.size(), 1u);
    EXPECT_EQ(Keywords(map.children[0]), (std::vector<std::string>{"MAP_SCALE"}));
    EXPECT_TRUE(FilterLabelTree(root, "nothing like it").children.empty());
    // An empty filter keeps all three top rows, whereas one that matches nothing leaves a root
    // without children.
    EXPECT_EQ(FilterLabelTree(root, "").children.size(), 3u);
}

TEST(LabelTree, TextCopy) {
    CLabelNode root = BuildLabelTree(
        {{"A", "1", ""}, {"OBJECT", "IMAGE", ""}, {"LINES", "2", "rows"}, {"END_OBJECT", "IMAGE", ""}});
    // The copy turns a branch back into its OBJECT and END_OBJECT pair, indents its rows by two
    // blanks and ends lines with LF alone. A row without a comment gets no comment marks.
    EXPECT_EQ(LabelTreeText(root), "A = 1\nOBJECT = IMAGE\n  LINES = 2 /* rows */\nEND_OBJECT = IMAGE\n");
}
