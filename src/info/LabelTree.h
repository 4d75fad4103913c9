// The whole label as a tree for the Label window: objects and groups as branches (OBJECT = X ...
// END_OBJECT, GROUP = X ... END_GROUP, in any letter case), or, for labels whose entries are element
// paths ("Identification_Area/title"), one branch per element that holds others. A filter keeps the
// rows that match and the branches above them; the rows copy out as text.
#pragma once

#include <string>
#include <vector>

struct CLabelEntry {
    std::string keyword;
    std::string value;
    std::string comment;
};

struct CLabelNode {
    std::string keyword;
    std::string value;
    std::string comment;
    std::vector<CLabelNode> children;
    bool bBranch = false;
};

// The root (an unnamed branch) with every entry in label order.
CLabelNode BuildLabelTree(const std::vector<CLabelEntry>& entries);

// The rows that contain the text in keyword, value or comment (letter case ignored), with every
// branch above them; a matching branch keeps all it holds. An empty text keeps everything.
CLabelNode FilterLabelTree(const CLabelNode& root, const std::string& text);

// "KEYWORD = value /* comment */" lines, two blanks of indent per level, branches as their
// OBJECT/END line pair; the root itself writes no line.
std::string LabelTreeText(const CLabelNode& node, int depth = -1);
