// Helpers of the PDS4 tests: the real products, and small labels made around one array.
#pragma once

#include "formats/pds4/PDS4Label.h"

#include <fstream>
#include <iterator>
#include <string>

// The real PDS4 products, and what GDAL read from them.
inline std::string PDS4Fixture(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/modern/pds4/" + name;
}

inline std::string ModernExpected(const std::string& name) {
    return std::string(KELDAN_SOURCE_DIR) + "/samples/modern/expected/" + name;
}

inline std::string ReadFixtureBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An Axis_Array.
inline std::string PDS4Axis(const std::string& name, int elements, int sequence) {
    return "<Axis_Array><axis_name>" + name + "</axis_name><elements>" + std::to_string(elements) +
           "</elements><sequence_number>" + std::to_string(sequence) + "</sequence_number></Axis_Array>";
}

// The usual 2-D image array of lines x samples elements of the type, with more children appended.
inline std::string PDS4Array2D(const std::string& dataType, int lines, int samples,
                               const std::string& more = "", const std::string& id = "image") {
    return "<Array_2D_Image><local_identifier>" + id +
           "</local_identifier><offset unit=\"byte\">0</offset><axes>2</axes>"
           "<axis_index_order>Last Index Fastest</axis_index_order><Element_Array><data_type>" +
           dataType + "</data_type></Element_Array>" + PDS4Axis("Line", lines, 1) +
           PDS4Axis("Sample", samples, 2) + more + "</Array_2D_Image>";
}

// A Product_Observational in the core namespace as the default one, with the disp prefix bound, the
// Observation_Area's Discipline_Area holding `discipline` and one file area holding `arrays`.
inline std::string PDS4Product(const std::string& arrays, const std::string& discipline = "",
                               const std::string& fileName = "image.img") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Product_Observational xmlns=\"http://pds.nasa.gov/pds4/pds/v1\"\n"
           "    xmlns:disp=\"http://pds.nasa.gov/pds4/disp/v1\">\n"
           "<Identification_Area><logical_identifier>urn:nasa:pds:test:data:image</logical_identifier>"
           "<title>Test image</title></Identification_Area>\n"
           "<Observation_Area><Discipline_Area>" +
           discipline +
           "</Discipline_Area></Observation_Area>\n"
           "<File_Area_Observational><File><file_name>" +
           fileName + "</file_name></File>\n" + arrays +
           "\n</File_Area_Observational>\n</Product_Observational>\n";
}

// A disp:Display_Settings for the array `ref` (none: no reference).
inline std::string PDS4Display(const std::string& horizontal, const std::string& vertical,
                               const std::string& ref = "image", const std::string& hAxis = "Sample",
                               const std::string& vAxis = "Line") {
    std::string s = "<disp:Display_Settings>";
    if (!ref.empty())
        s += "<Local_Internal_Reference><local_identifier_reference>" + ref +
             "</local_identifier_reference><local_reference_type>display_settings_to_array"
             "</local_reference_type></Local_Internal_Reference>";
    return s + "<disp:Display_Direction><disp:horizontal_display_axis>" + hAxis +
           "</disp:horizontal_display_axis><disp:horizontal_display_direction>" + horizontal +
           "</disp:horizontal_display_direction><disp:vertical_display_axis>" + vAxis +
           "</disp:vertical_display_axis><disp:vertical_display_direction>" + vertical +
           "</disp:vertical_display_direction></disp:Display_Direction></disp:Display_Settings>";
}
