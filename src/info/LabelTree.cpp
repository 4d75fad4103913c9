#include "info/LabelTree.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Contains(const std::string& haystack, const std::string& upperNeedle) {
    return Upper(haystack).find(upperNeedle) != std::string::npos;
}

CLabelNode Leaf(const CLabelEntry& e) {
    return CLabelNode{e.keyword, e.value, e.comment, {}, false};
}

// Entries named by path: "A/B/c" is leaf c inside branch B inside branch A. Consecutive paths share
// their branches; a branch starts again when a name it already holds comes once more (the second
// of two Axis_Array elements, say).
void AddPath(CLabelNode& root, std::vector<CLabelNode*>& open, const CLabelEntry& e) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = e.keyword.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(e.keyword.substr(start, slash - start));
    const std::string leaf = e.keyword.substr(start);

    // Keep the open branches that this path still runs through.
    size_t keep = 0;
    while (keep < open.size() && keep < parts.size() && open[keep]->keyword == parts[keep])
        ++keep;
    // A leaf whose name the branch already holds begins a new instance of that branch.
    if (keep == parts.size() && keep > 0) {
        const auto& held = open[keep - 1]->children;
        if (std::any_of(held.begin(), held.end(),
                        [&](const CLabelNode& n) { return !n.bBranch && n.keyword == leaf; }))
            --keep;
    }
    open.resize(keep);
    CLabelNode* parent = open.empty() ? &root : open.back();
    for (size_t i = keep; i < parts.size(); ++i) {
        parent->children.push_back(CLabelNode{parts[i], {}, {}, {}, true});
        parent = &parent->children.back();
        open.push_back(parent);
    }
    parent->children.push_back(CLabelNode{leaf, e.value, e.comment, {}, false});
}
} // namespace

CLabelNode BuildLabelTree(const std::vector<CLabelEntry>& entries) {
    CLabelNode root;
    root.bBranch = true;
    // Indices of the open branches from the root down; rebuilt as pointers when needed, since
    // children vectors grow.
    std::vector<size_t> stack;
    auto current = [&]() -> CLabelNode& {
        CLabelNode* node = &root;
        for (size_t i : stack)
            node = &node->children[i];
        return *node;
    };
    std::vector<CLabelNode*> openPaths;
    for (const auto& e : entries) {
        if (e.keyword.find('/') != std::string::npos) {
            AddPath(root, openPaths, e);
            continue;
        }
        const std::string key = Upper(e.keyword);
        if (key == "OBJECT" || key == "GROUP") {
            CLabelNode& parent = current();
            parent.children.push_back(CLabelNode{e.value, {}, e.comment, {}, true});
            stack.push_back(parent.children.size() - 1);
        } else if ((key == "END_OBJECT" || key == "END_GROUP") && !stack.empty()) {
            stack.pop_back();
        } else {
            current().children.push_back(Leaf(e));
        }
    }
    return root;
}

CLabelNode FilterLabelTree(const CLabelNode& root, const std::string& text) {
    if (text.empty())
        return root;
    const std::string needle = Upper(text);
    CLabelNode out{root.keyword, root.value, root.comment, {}, root.bBranch};
    for (const auto& child : root.children) {
        const bool match = Contains(child.keyword, needle) || Contains(child.value, needle) ||
                           Contains(child.comment, needle);
        if (match) {
            out.children.push_back(child);
        } else if (child.bBranch) {
            CLabelNode kept = FilterLabelTree(child, text);
            if (!kept.children.empty())
                out.children.push_back(std::move(kept));
        }
    }
    return out;
}

std::string LabelTreeText(const CLabelNode& node, int depth) {
    std::string out;
    const std::string indent(depth > 0 ? size_t(depth) * 2 : 0, ' ');
    auto comment = [](const std::string& c) { return c.empty() ? std::string() : " /* " + c + " */"; };
    if (depth >= 0) {
        if (node.bBranch)
            out += indent + "OBJECT = " + node.keyword + comment(node.comment) + "\n";
        else
            out += indent + node.keyword + " = " + node.value + comment(node.comment) + "\n";
    }
    for (const auto& child : node.children)
        out += LabelTreeText(child, depth + 1);
    if (depth >= 0 && node.bBranch)
        out += indent + "END_OBJECT = " + node.keyword + "\n";
    return out;
}
