// Products that hold several images (the arrays of a PDS4 label): the `arrays` member of `data`, the
// label's elements as the JSON `label`, and the array option (--array N).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

class CKeldanDoc;

// One {"name", "element", "shape"} per image of the product (name null when the label gives none,
// shape in storage order); none for a file of one image that lists no arrays.
nlohmann::ordered_json ArraysJson(const CKeldanDoc& doc);

// The label's statements as the format carried them ({"keyword", "value", "comment": ""} in label
// order), for the formats whose label is no ODL store (PDS4: keyword = element path); none otherwise.
std::optional<nlohmann::ordered_json> LabelItemsJson(const CKeldanDoc& doc);

enum class EArrayOption { Shown, UsageError, OpenFailed };

// Shows image N (1-based) of the opened document. UsageError after a message when it has no such
// image; OpenFailed when the image cannot be shown (the document has told why).
EArrayOption ApplyArrayOption(CKeldanDoc& doc, long long array);
