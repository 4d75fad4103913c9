// The XML label of a PDS4 product, through pugixml. Elements are found by local name and namespace URI:
// a label may bind the core namespace to any prefix (or none), so a prefix tells nothing.
#include "formats/pds4/PDS4Label.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

// Real labels nest a dozen levels; a limit keeps hostile ones from making the walk quadratic.
constexpr int kMaxDepth = 128;

// The view points into the document's own memory and must not outlive it. "disp:Display_Settings"
// gives "Display_Settings".
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace declarations of a document, gathered in one pass over its attributes: for each element
// that declares any, its prefixes ("" for the default namespace) and their URIs. A lookup then walks the
// element's ancestors (at most kMaxDepth) with one hash lookup each, instead of searching every
// ancestor's attribute list, which made a label with 100 000 declarations and as many elements
// quadratic.
class CNamespaceTable {
public:
    explicit CNamespaceTable(const pugi::xml_document& doc) {
        struct CGather : pugi::xml_tree_walker {
            CNamespaceTable* pTable = nullptr;
            bool for_each(pugi::xml_node& node) override {
                if (node.type() == pugi::node_element)
                    pTable->Gather(node);
                return true;
            }
        } gather;
        gather.pTable = this;
        const_cast<pugi::xml_document&>(doc).traverse(gather);
    }
    std::optional<std::string_view> Find(const pugi::xml_node& element, std::string_view prefix) const {
        const auto at = m_declared.find(element.internal_object());
        if (at == m_declared.end())
            return std::nullopt;
        const auto uri = at->second.find(prefix);
        if (uri == at->second.end())
            return std::nullopt;
        return uri->second;
    }

private:
    void Gather(const pugi::xml_node& node) {
        for (const pugi::xml_attribute& a : node.attributes()) {
            const std::string_view name = a.name();
            if (name == "xmlns")
                m_declared[node.internal_object()].emplace(std::string_view(), a.value());
            else if (name.substr(0, 6) == "xmlns:")
                m_declared[node.internal_object()].emplace(name.substr(6), a.value());
        }
    }
    std::unordered_map<const void*, std::unordered_map<std::string_view, std::string_view>> m_declared;
};

// The table of the label being read on this thread; none: attributes are searched directly.
thread_local const CNamespaceTable* t_pNamespaces = nullptr;

// The URI the element's prefix (or the default namespace) is bound to at that element; empty when
// the prefix is bound nowhere.
std::string_view NamespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    if (t_pNamespaces) {
        for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
            if (const auto uri = t_pNamespaces->Find(n, prefix))
                return *uri;
        return {};
    }
    const std::string attr =
        prefix.empty() && colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attr.c_str()))
            return a.value();
    return {};
}

// Sets the table for the life of the object.
class CNamespaceScope {
public:
    explicit CNamespaceScope(const CNamespaceTable& table) : m_pOuter(t_pNamespaces) {
        t_pNamespaces = &table;
    }
    ~CNamespaceScope() { t_pNamespaces = m_pOuter; }
    CNamespaceScope(const CNamespaceScope&) = delete;
    CNamespaceScope& operator=(const CNamespaceScope&) = delete;

private:
    const CNamespaceTable* m_pOuter;
};

// The namespace is compared last because finding it may climb through all ancestors.
bool Is(const pugi::xml_node& node, std::string_view local, const char* ns = kPDS4Namespace) {
    return node.type() == pugi::node_element && LocalName(node) == local && NamespaceOf(node) == ns;
}

// The first match in document order, or a null node. A null parent simply has no children, so
// calls can be nested without a test in between, and Text of the result is then empty.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view local, const char* ns = kPDS4Namespace) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (Is(c, local, ns))
            return c;
    return {};
}

// Visits direct children only, in document order; an exception thrown by f ends the loop and
// passes through.
template <class F>
void ForChildren(const pugi::xml_node& parent, std::string_view local, F f, const char* ns = kPDS4Namespace) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (Is(c, local, ns))
            f(c);
}

std::string Trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

// The element's own text (its character data and CDATA children joined), trimmed, every run of
// blanks and line ends made one blank: PDS4 text values are collapsed strings, and a description laid
// out over several lines reads as one.
std::string Text(const pugi::xml_node& node) {
    std::string s;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            for (const char* p = c.value(); *p; ++p) {
                const bool blank = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
                // The test on s.back() also works across neighbouring text and CDATA nodes, so a
                // run of blanks split between them still becomes one.
                if (!blank)
                    s += *p;
                else if (!s.empty() && s.back() != ' ')
                    s += ' ';
            }
    // Leading blanks never enter s, so at most one trailing blank is left to cut.
    return Trimmed(s);
}

bool HasElementChild(const pugi::xml_node& node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return true;
    return false;
}

// The whole text must be a number that fits T. from_chars accepts no leading plus, hence its
// removal. After FALSE the value must not be used: "12px" stores 12 before the end test refuses
// it.
template <class T> bool ParseNumber(const std::string& s, T& value) {
    std::string_view v = s;
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    return !v.empty() && ec == std::errc() && end == v.data() + v.size();
}

// Line number of a byte offset, for the parse error.
int LineOf(std::string_view xml, ptrdiff_t offset) {
    const size_t end = std::min(xml.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    return 1 + static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// ---- The flat list of elements ---------------------------------------------------------------------

class CEntryWalker : public pugi::xml_tree_walker {
public:
    // The entries go straight into the caller's vector, which must outlive the walker. nBudget
    // counts the characters of all stored paths together, not the number of entries.
    CEntryWalker(std::vector<CPDS4Entry>& entries, size_t nBudget) : m_entries(entries), m_nBudget(nBudget) {}

    // Returning false stops the whole traversal, so nodes that are merely skipped answer true. A
    // parent is visited before its children, which is why its path length is already known when
    // they arrive.
    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element)
            return true;
        const int d = depth(); // the root element is at 0
        if (d >= kMaxDepth) {
            m_strError = "The label nests more than " + std::to_string(kMaxDepth) + " elements deep";
            return false;
        }
        // Shrinking drops the lengths of deeper levels left behind; growing makes room for this
        // one.
        m_lengths.resize(static_cast<size_t>(d) + 1);
        if (d == 0) {
            m_strPath.clear();
        } else {
            // Cuts the path back to the parent before the name is added. After "A/bc", with length
            // 1 stored for A, a sibling "d" of bc gives "A/d". The root's length is 0, so its name
            // is in no path.
            m_strPath.resize(m_lengths[static_cast<size_t>(d) - 1]);
            if (d > 1)
                m_strPath += '/';
            m_strPath += LocalName(node);
        }
        m_lengths[static_cast<size_t>(d)] = m_strPath.size();
        // Only leaf elements become entries, and the root is left out even when it has no
        // children.
        if (d > 0 && !HasElementChild(node)) {
            // Paths repeat their ancestors' names; a budget bounds what a hostile label can make of that.
            if (m_strPath.size() > m_nBudget) {
                m_strError = "The label is too large";
                return false;
            }
            // Cannot wrap below zero, because a longer path was refused just above.
            m_nBudget -= m_strPath.size();
            m_entries.push_back({m_strPath, Text(node)});
        }
        return true;
    }

    // Empty unless the walk was stopped; the entries gathered up to then stay in the vector for
    // the caller to discard.
    std::string m_strError;

private:
    std::vector<CPDS4Entry>& m_entries;
    size_t m_nBudget;
    std::string m_strPath;
    std::vector<size_t> m_lengths; // the path's length at each depth
};

// ---- Arrays -----------------------------------------------------------------------------------------

struct CArrayError {
    // The complete message, place included. ReadPDS4Label catches the error and returns this text
    // as an Unusable result.
    std::string m_strText;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw CArrayError{where + ": " + what};
}

// A prefix test, so every subclass such as Array_2D_Image passes. ReadArray relies on it when it
// takes the digit out of the name.
bool IsArrayElement(std::string_view local) {
    return local.substr(0, 8) == "Array_2D" || local.substr(0, 8) == "Array_3D";
}

// For these two classes foreign axis names are an error; other array classes with such axes are
// skipped.
bool IsImageClass(std::string_view local) {
    return local == "Array_2D_Image" || local == "Array_3D_Image";
}

// Ignores ASCII case by setting bit 0x20. The sizes are compared first because std::equal reads as
// many characters of b as a has. An underscore and a blank remain different.
bool NameEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

std::optional<EPDS4Axis> AxisOfName(const std::string& name) {
    if (NameEquals(name, "Line"))
        return EPDS4Axis::Line;
    if (NameEquals(name, "Sample"))
        return EPDS4Axis::Sample;
    if (NameEquals(name, "Band"))
        return EPDS4Axis::Band;
    return std::nullopt;
}

// Constants that mark a pixel as having no ordinary value; these go to m_specials. The valid
// limits are handled apart, and other names are passed over.
const char* const kMarkers[] = {
    "missing_constant",           "invalid_constant",
    "unknown_constant",           "not_applicable_constant",
    "saturated_constant",         "error_constant",
    "high_instrument_saturation", "high_representation_saturation",
    "low_instrument_saturation",  "low_representation_saturation",
};

// An absent element and one that is empty or unreadable fail with different messages. The range is
// left to the caller: a negative number passes here.
int64_t RequiredInteger(const pugi::xml_node& parent, const char* local, const std::string& where) {
    const pugi::xml_node node = Child(parent, local);
    if (!node)
        Fail(where, std::string(local) + " is missing");
    const std::string text = Text(node);
    int64_t v = 0;
    if (!ParseNumber(text, v))
        Fail(where, std::string(local) + " \"" + text + "\" is not a whole number");
    return v;
}

// Absent is a normal answer, but an element that is present and unreadable fails, so that a bad
// factor is not silently taken as none.
std::optional<double> OptionalReal(const pugi::xml_node& parent, const char* local,
                                   const std::string& where) {
    const pugi::xml_node node = Child(parent, local);
    if (!node)
        return std::nullopt;
    const std::string text = Text(node);
    double v = 0;
    if (!ParseNumber(text, v))
        Fail(where, std::string(local) + " \"" + text + "\" is not a number");
    return v;
}

// Reads one array element; answers FALSE for a generic array whose axes are not those of an image.
bool ReadArray(const pugi::xml_node& node, CPDS4Array& a) {
    a.m_strElement = std::string(LocalName(node));
    a.m_strLocalIdentifier = Text(Child(node, "local_identifier"));
    const std::string where =
        a.m_strElement + (a.m_strLocalIdentifier.empty() ? "" : " \"" + a.m_strLocalIdentifier + "\"");
    // Index 6 is the digit of "Array_2D" or "Array_3D", which the caller has checked with
    // IsArrayElement.
    const int nAxes = a.m_strElement[6] == '2' ? 2 : 3;

    // Axes first: a generic array of other axes (a spectrum's, a table's) is no image and no fault.
    std::vector<std::pair<int64_t, CPDS4Axis>> axes;
    bool bImageAxes = true;
    ForChildren(node, "Axis_Array", [&](const pugi::xml_node& axis) {
        CPDS4Axis ax{};
        ax.m_strName = Text(Child(axis, "axis_name"));
        const std::optional<EPDS4Axis> kind = AxisOfName(ax.m_strName);
        // The return leaves only the lambda: the remaining axes are still visited, and the flag is
        // judged after the loop.
        if (!kind) {
            bImageAxes = false;
            return;
        }
        ax.axis = *kind;
        const std::string at = where + ", axis " + ax.m_strName;
        ax.m_nElements = RequiredInteger(axis, "elements", at);
        if (ax.m_nElements < 1)
            Fail(at, "elements " + std::to_string(ax.m_nElements) + " is not a positive count");
        // The sequence number is kept beside the axis as a sort key, since the axes may be written
        // in any order.
        axes.emplace_back(RequiredInteger(axis, "sequence_number", at), ax);
    });
    if (!bImageAxes) {
        if (IsImageClass(a.m_strElement))
            Fail(where, "axis names must be Line, Sample and Band");
        return false;
    }

    // The dimension is stated three times, by the element's name, by axes and by the number of
    // Axis_Array elements, and all three must agree.
    const int64_t declared = RequiredInteger(node, "axes", where);
    if (declared != nAxes)
        Fail(where,
             "axes " + std::to_string(declared) + " disagrees with the " + a.m_strElement + " element");
    if (static_cast<int64_t>(axes.size()) != declared)
        Fail(where, "axes " + std::to_string(declared) + " but " + std::to_string(axes.size()) +
                        " Axis_Array elements");
    // The element may be absent, but no other order is accepted, because Stride takes the last
    // axis as the fastest.
    if (const pugi::xml_node order = Child(node, "axis_index_order");
        order && Text(order) != "Last Index Fastest")
        Fail(where, "axis_index_order \"" + Text(order) + "\" is not supported (only Last Index Fastest)");
    // Puts the slowest axis first in m_axes; Stride and the band storage depend on this order.
    std::sort(axes.begin(), axes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < axes.size(); ++i) {
        // After sorting, this one test finds gaps and duplicates alike: 1, 1, 2 fails at the
        // second entry, and 1, 3, 4 does too.
        if (axes[i].first != static_cast<int64_t>(i) + 1)
            Fail(where, "the Axis_Array sequence_number values must be 1 to " + std::to_string(axes.size()));
        for (size_t j = 0; j < i; ++j)
            if (axes[j].second.axis == axes[i].second.axis)
                Fail(where, "axis " + axes[i].second.m_strName + " appears twice");
        a.m_axes.push_back(axes[i].second);
    }
    // Every axis read has at least one element, so a count of 0 can only mean that the axis is
    // absent, as in a 2-D array of Line and Band.
    if (a.GetLines() == 0 || a.GetSamples() == 0)
        Fail(where, "a Line and a Sample axis are needed");

    a.m_nOffset = RequiredInteger(node, "offset", where);
    if (a.m_nOffset < 0)
        Fail(where, "offset " + std::to_string(a.m_nOffset) + " is negative");

    const pugi::xml_node element = Child(node, "Element_Array");
    if (!element)
        Fail(where, "Element_Array is missing");
    const pugi::xml_node dataType = Child(element, "data_type");
    if (!dataType)
        Fail(where, "Element_Array/data_type is missing");
    const std::string typeName = Text(dataType);
    a.m_pType = FindPDS4ElementType(typeName);
    if (!a.m_pType)
        Fail(where, "data_type \"" + typeName + "\" is not an image type this reader knows");

    // Sizes from the label are checked before anyone multiplies them.
    int64_t total = a.m_pType->nBytes;
    for (const CPDS4Axis& ax : a.m_axes) {
        // Dividing the limit keeps the test itself from overflowing. With total at 2 bytes, a
        // count above 4611686018427387903 is refused.
        if (ax.m_nElements > std::numeric_limits<int64_t>::max() / total)
            Fail(where, "the array is too large");
        total *= ax.m_nElements;
    }
    // Ensures that offset plus size, the end of the array in the file, still fits int64_t.
    if (a.m_nOffset > std::numeric_limits<int64_t>::max() - total)
        Fail(where, "offset " + std::to_string(a.m_nOffset) + " lies beyond any file");

    a.m_dScalingFactor = OptionalReal(element, "scaling_factor", where);
    a.m_dValueOffset = OptionalReal(element, "value_offset", where);
    if (const pugi::xml_node unit = Child(element, "unit"); unit && !Text(unit).empty())
        a.m_strUnit = Text(unit);

    if (const pugi::xml_node specials = Child(node, "Special_Constants")) {
        for (pugi::xml_node c = specials.first_child(); c; c = c.next_sibling()) {
            // The loop is written out because the children have different names and their order is
            // to be kept.
            if (c.type() != pugi::node_element || NamespaceOf(c) != kPDS4Namespace)
                continue;
            const std::string_view local = LocalName(c);
            const bool bMarker = std::any_of(std::begin(kMarkers), std::end(kMarkers),
                                             [&](const char* m) { return local == m; });
            const bool bLimit = local == "valid_minimum" || local == "valid_maximum";
            if (!bMarker && !bLimit)
                continue;
            CPDS4Constant k;
            k.m_strName = std::string(local);
            std::string error;
            // The constant is parsed against the array's element type, so data_type has to be read
            // before this block.
            if (!ParsePDS4Constant(Text(c), *a.m_pType, k, error))
                Fail(where, "Special_Constants/" + k.m_strName + ": " + error);
            // A repeated limit replaces the earlier one, while markers accumulate in label order.
            if (local == "valid_minimum")
                a.m_validMinimum = k;
            else if (local == "valid_maximum")
                a.m_validMaximum = k;
            else
                a.m_specials.push_back(k);
        }
    }
    return true;
}

// disp:Display_Settings tie a Display_Direction to an array by its local_identifier; settings without
// a reference hold for every array.
void ApplyDisplaySettings(const pugi::xml_node& root, std::vector<CPDS4Array>& arrays) {
    // When either area is missing, discipline is a null node, the loop below finds nothing, and
    // the arrays keep their flags.
    const pugi::xml_node discipline = Child(Child(root, "Observation_Area"), "Discipline_Area");
    ForChildren(
        discipline, "Display_Settings",
        [&](const pugi::xml_node& settings) {
            const pugi::xml_node direction = Child(settings, "Display_Direction", kPDS4DisplayNamespace);
            if (!direction)
                return;
            const auto field = [&](const char* local) {
                return Text(Child(direction, local, kPDS4DisplayNamespace));
            };
            // A missing or different direction reads as FALSE, so only the exact phrases, in any
            // case, flip the image.
            const bool bRightToLeft = NameEquals(field("horizontal_display_direction"), "Right to Left");
            const bool bBottomToTop = NameEquals(field("vertical_display_direction"), "Bottom to Top");
            // Both axes must be swapped; one of them alone leaves the image as stored.
            const bool bTransposed = NameEquals(field("horizontal_display_axis"), "Line") &&
                                     NameEquals(field("vertical_display_axis"), "Sample");
            std::vector<std::string> refs;
            // A reference is added even when its text is empty, so such settings do not turn into
            // settings for every array.
            ForChildren(settings, "Local_Internal_Reference", [&](const pugi::xml_node& ref) {
                refs.push_back(Text(Child(ref, "local_identifier_reference")));
            });
            // Settings apply in label order and write all three flags, so the last one that fits
            // an array decides.
            for (CPDS4Array& a : arrays) {
                if (!refs.empty() &&
                    std::find(refs.begin(), refs.end(), a.m_strLocalIdentifier) == refs.end())
                    continue;
                a.m_bRightToLeft = bRightToLeft;
                a.m_bBottomToTop = bBottomToTop;
                a.m_bTransposed = bTransposed;
            }
        },
        kPDS4DisplayNamespace);
}

// Both spellings of Instrument Host are listed because NameEquals does not treat an underscore as
// a blank.
bool IsHostType(const std::string& type) {
    for (const char* t : {"Host", "Spacecraft", "Instrument_Host", "Instrument Host", "Rover", "Lander",
                          "Aircraft", "Balloon", "Observatory", "Telescope", "Facility", "Laboratory"})
        if (NameEquals(type, t))
            return true;
    return false;
}

// Nothing here can fail the label: missing elements leave empty strings and lists.
void ReadInfo(const pugi::xml_node& root, CPDS4Info& info) {
    const pugi::xml_node ident = Child(root, "Identification_Area");
    info.m_strTitle = Text(Child(ident, "title"));
    info.m_strLogicalIdentifier = Text(Child(ident, "logical_identifier"));
    const pugi::xml_node obs = Child(root, "Observation_Area");
    const pugi::xml_node times = Child(obs, "Time_Coordinates");
    info.m_strStartTime = Text(Child(times, "start_date_time"));
    info.m_strStopTime = Text(Child(times, "stop_date_time"));
    // Nameless elements are dropped, so a joined list has no empty places; repeated names are
    // kept.
    const auto addName = [](std::vector<std::string>& list, const pugi::xml_node& node) {
        if (std::string name = Text(Child(node, "name")); !name.empty())
            list.push_back(std::move(name));
    };
    ForChildren(obs, "Investigation_Area", [&](const pugi::xml_node& n) { addName(info.m_missions, n); });
    ForChildren(obs, "Target_Identification", [&](const pugi::xml_node& n) { addName(info.m_targets, n); });
    ForChildren(obs, "Observing_System", [&](const pugi::xml_node& system) {
        ForChildren(system, "Observing_System_Component", [&](const pugi::xml_node& c) {
            const std::string type = Text(Child(c, "type"));
            // A component that is neither an instrument nor a known host type is left out of both
            // lists.
            if (NameEquals(type, "Instrument"))
                addName(info.m_instruments, c);
            else if (IsHostType(type))
                addName(info.m_instrumentHosts, c);
        });
    });
}

} // namespace

// A missing Band counts as 1, so a 2-D array is an image of one band. A missing Line or Sample
// gives 0, which ReadArray takes as the sign of its absence.
int64_t CPDS4Array::Count(EPDS4Axis axis) const {
    for (const CPDS4Axis& a : m_axes)
        if (a.axis == axis)
            return a.m_nElements;
    return axis == EPDS4Axis::Band ? 1 : 0;
}

int64_t CPDS4Array::Stride(EPDS4Axis axis) const {
    int64_t stride = 1;
    // The decrement sits in the test because i is unsigned and could never fall below 0.
    for (size_t i = m_axes.size(); i-- > 0;) {
        if (m_axes[i].axis == axis)
            return stride;
        stride *= m_axes[i].m_nElements;
    }
    return stride; // an axis the array lacks (Band of a 2-D array): any stride, its only index is 0
}

bool CPDS4Array::IsSampleAxisFirst() const {
    size_t line = m_axes.size(), sample = m_axes.size();
    for (size_t i = 0; i < m_axes.size(); ++i) {
        if (m_axes[i].axis == EPDS4Axis::Line)
            line = i;
        else if (m_axes[i].axis == EPDS4Axis::Sample)
            sample = i;
    }
    return sample < line;
}

const char* CPDS4Array::GetBandStorage() const {
    // Where the band axis stands among the three, slowest first; Line and Sample count alike, so
    // that the sample-first orders are the same storages with the two exchanged.
    if (m_axes.size() == 2)
        return "bsq";
    size_t band = m_axes.size();
    for (size_t i = 0; i < m_axes.size(); ++i)
        if (m_axes[i].axis == EPDS4Axis::Band)
            band = i;
    return band == 0 ? "bsq" : band == 1 ? "bil" : band == 2 ? "bip" : "";
}

namespace {
// The first element of this local name below node, depth first.
pugi::xml_node FindLocal(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (LocalName(c) == name)
            return c;
        if (pugi::xml_node found = FindLocal(c, name))
            return found;
    }
    return {};
}

std::optional<double> Number(const pugi::xml_node& node) {
    if (!node)
        return std::nullopt;
    const char* text = node.child_value();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// <sp:Axis_Bin_Set><sp:Bin><sp:center_value unit="nm">410</sp:center_value><sp:bin_width unit="nm">10
// </sp:bin_width></sp:Bin>...: the bands' wavelengths of the spectral dictionary.
void ReadBandBins(const pugi::xml_node& root, std::vector<CPDS4BandBin>& out) {
    const pugi::xml_node set = FindLocal(root, "Axis_Bin_Set");
    if (!set)
        return;
    for (pugi::xml_node bin = set.first_child(); bin; bin = bin.next_sibling()) {
        if (bin.type() != pugi::node_element || LocalName(bin) != "Bin")
            continue;
        CPDS4BandBin b;
        for (pugi::xml_node c = bin.first_child(); c; c = c.next_sibling()) {
            const std::string_view name = LocalName(c);
            if (name == "center_value") {
                b.m_fCenter = Number(c);
                b.m_strUnit = c.attribute("unit").value();
            } else if (name == "bin_width") {
                b.m_fWidth = Number(c);
            } else if (name == "filter_name" || name == "name") {
                b.m_strName = c.child_value();
            }
        }
        out.push_back(std::move(b));
    }
}
} // namespace

CPDS4Result ReadPDS4Label(std::string_view xml, CPDS4Product& product) {
    product = CPDS4Product{};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        return {EPDS4Read::NotXml, std::string("The XML is malformed: ") + parsed.description() + " (line " +
                                       std::to_string(LineOf(xml, parsed.offset)) + ")"};
    const pugi::xml_node root = doc.document_element();
    const CNamespaceTable namespaces(doc);
    const CNamespaceScope scope(namespaces);
    // Any product class of the core namespace (Product_Observational, Product_Ancillary for flat
    // fields and the like) is read; one without image arrays is refused below.
    const std::string_view rootName = LocalName(root);
    const bool bProduct = rootName.substr(0, 8) == "Product_";
    if (!bProduct || NamespaceOf(root) != kPDS4Namespace) {
        if (bProduct)
            return {EPDS4Read::NotPDS4,
                    "This XML file is not a PDS4 product: its root element lies outside the "
                    "namespace " +
                        std::string(kPDS4Namespace)};
        return {EPDS4Read::NotPDS4, "This XML file is not a PDS4 product: its root element is " +
                                        std::string(root.name()) + ", not Product_Observational"};
    }

    CEntryWalker walker(product.m_entries, 8 * xml.size() + (1u << 20));
    doc.traverse(walker);
    if (!walker.m_strError.empty()) {
        product = CPDS4Product{};
        return {EPDS4Read::Unusable, walker.m_strError};
    }
    ReadInfo(root, product.m_info);
    product.m_info.m_strProductClass = std::string(rootName);

    try {
        int nArea = 0;
        // File_Area_Observational, File_Area_Ancillary ...: every file area of the product.
        for (pugi::xml_node area = root.first_child(); area; area = area.next_sibling()) {
            if (area.type() != pugi::node_element || NamespaceOf(area) != kPDS4Namespace ||
                LocalName(area).substr(0, 10) != "File_Area_")
                continue;
            const std::string areaName(LocalName(area));
            const std::string fileName = Text(Child(Child(area, "File"), "file_name"));
            for (pugi::xml_node c = area.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || !IsArrayElement(LocalName(c)) ||
                    NamespaceOf(c) != kPDS4Namespace)
                    continue;
                CPDS4Array a;
                if (!ReadArray(c, a))
                    continue;
                if (fileName.empty())
                    Fail(areaName, "File/file_name is missing");
                a.m_strFileName = fileName;
                a.m_nFileArea = nArea;
                product.m_arrays.push_back(std::move(a));
            }
            ++nArea;
        }
    } catch (const CArrayError& e) {
        product.m_arrays.clear();
        return {EPDS4Read::Unusable, e.m_strText};
    }
    if (product.m_arrays.empty() && rootName != "Product_Observational") {
        const std::string kind(rootName);
        product = CPDS4Product{};
        return {EPDS4Read::NotPDS4, "This PDS4 label describes a " + kind + ", which holds no image array"};
    }
    if (product.m_arrays.empty())
        return {EPDS4Read::Unusable,
                "The product holds no image array (Array_2D_Image, Array_3D_Image, Array_2D "
                "or Array_3D with Line, Sample and Band axes)"};
    ApplyDisplaySettings(root, product.m_arrays);
    ReadBandBins(root, product.m_bandBins);
    return {};
}
