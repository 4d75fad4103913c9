// Labels for the summary tests: built from lines, or read from the real samples the way the document
// readers take them apart.
#pragma once

#include "label/PDSLabel.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace sample_labels {

inline std::unique_ptr<CPDSLabel> LabelOf(const std::vector<std::string>& lines) {
    auto label = std::make_unique<CPDSLabel>();
    for (const auto& line : lines)
        label->AddLine(line.c_str());
    label->ComputeLayout(); // the product code is set here, whether or not the image could be shown
    return label;
}

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(std::string(KELDAN_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A text label: lines split at LF, CR dropped, up to and including END.
inline std::unique_ptr<CPDSLabel> TextLabel(const std::string& name) {
    std::string data = ReadFile(name);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        std::string line = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (line == "END" || end == std::string::npos)
            break;
        start = end + 1;
    }
    return LabelOf(lines);
}

// A compressed file's label: variable-length records (16-bit little-endian length, data padded to
// an even size), one label line each, up to and including END.
inline std::unique_ptr<CPDSLabel> RecordLabel(const std::string& name) {
    std::string data = ReadFile(name);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos + 2 <= data.size()) {
        size_t n = static_cast<unsigned char>(data[pos]) | static_cast<unsigned char>(data[pos + 1]) << 8;
        pos += 2;
        if (pos + n > data.size())
            break;
        lines.push_back(data.substr(pos, n));
        pos += n + (n & 1);
        if (lines.back() == "END")
            break;
    }
    return LabelOf(lines);
}

} // namespace sample_labels
