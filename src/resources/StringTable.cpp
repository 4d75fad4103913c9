// The application's string table.
#include "resources/StringTable.h"

#include <unordered_map>

namespace {
// The map is a function-local static, so it is built on the first call and not during program
// start-up; a static object in another source file whose constructor asks for a text therefore
// never meets an unbuilt table. The language also makes other threads wait while the first one
// builds it. After that it is const and only read, so lookups from several threads need no lock.
const std::unordered_map<unsigned, const char*>& Table() {
    // Lookups go by number, so the order of entries is free, but each number must appear once: a
    // map keeps a single entry per key and drops a duplicate without any error. Line breaks inside
    // a text separate fields by position. Entry 3 splits into an empty title, "Keldan", "PDS
    // Image", "Image Files (*.img)", ".img", "PDSFile" and "PDS File"; removing its leading break
    // would shift every field by one. The values are pointers to string literals, which last for
    // the whole run; a pointer to a temporary string would dangle.
    static const std::unordered_map<unsigned, const char*> table = {
        // Main window title and the seven document templates (title, document name, new-file name,
        // filter name, filter extension, file type identifier, file type name).
        {2, "PDS Image Viewer"},
        {3, "\nKeldan\nPDS Image\nImage Files (*.img)\n.img\nPDSFile\nPDS File"},
        {4, "\nKeldan\nPDS Image\nCompressed Files (*.imq)\n.imq\nPDSFile\nPDS File"},
        {5, "\nKeldan\nPDS Image\nBrowse Files (*.ibg)\n.ibg\nPDSFile\nPDS File"},
        {6, "\nKeldan\nPDS Image\nRed Files (*.red)\n.red\nPDSFile\nPDS File"},
        {7, "\nKeldan\nPDS Image\nGreen Files (*.grn)\n.grn\nPDSFile\nPDS File"},
        {8, "\nKeldan\nPDS Image\nSynth. Green Files (*.sgr)\n.sgr\nPDSFile\nPDS File"},
        {9, "\nKeldan\nPDS Image\nViolet Files (*.vio)\n.vio\nPDSFile\nPDS File"},

        // Application messages.
        {61216, "Not enough memory to open %1\nTry closing some windows"},
        {61217, "Can't open %1\nUnsupported file format"},
        {61218, "NJPL"},
        {61219, "No more files."},
        {61220, "CCSD"},
        {61221, "Can't open %1 %2"},
        {61222, "Can't use a %1 color palette with a %2 color file"},
        {61223, "Mapping 16 bit image to 8 bits"},

        // Framework entries.
        {57345, "Ready"},
        {61440, "File Open"},
        {61441, "File Save As"},
        {61442, "All Files (*.*)"},
        {61696, "Invalid filename."},
        {61697, "Failed to open document."},
        {61698, "Failed to save document."},
        {61712, "Please enter an integer."},
        {61714, "Please enter an integer between %1 and %2."},
        {61729, "%1\nCannot find this file.\nPlease verify that the correct path and file name are given."},
        {61733, "An unexpected error occurred while reading %1."},

        // Status pane.
        {59142, "Zoom=1.0    "},

        // Status-bar prompts of the application's commands.
        {32768, "Zoom In--left, Out--right"},
        {32769, "Show/Hide Image Info Window"},
        {32770, "Show/hide brightness and contrast dialog"},
        {32773, "Open next image on disk"},
        {32774, "Open previous file on disk"},
        {32775, "Scan forward through files"},
        {32776, "Scan back through files"},
        {32777, "Stop scanning through files"},
        {32778, "Turn automatic brightness & contrast on/off"},
        {32779, "Set delay between files when scanning"},
        {32781, "Open a color palette file."},
        {32790, "Choose the band of the image to show."},
        {32791, "Choose the array of the product to show."},
        {32782, "Reset to default palette"},
        {32783, "Show the images of a folder as thumbnails"},
        {32800, "Show the image twice as large"},
        {32801, "Show the image half as large"},
        {32802, "Show one image pixel per screen pixel"},
        {32803, "Show the whole image in its window"},
        {32810, "Show/Hide the whole label of the active image"},
        {32811, "Map the image through the straight line"},
        {32812, "Stretch the line between the lowest and highest level present"},
        {32813, "Clip the percentages of darkest and brightest pixels set in the graph's Options"},
        {32814, "Equalize the histogram"},
        {32815, "Map the image through a logarithmic curve between the line's ends"},
        {32816, "Map the image through a square-root curve between the line's ends"},
        {32830, "Show/Hide the values of every band at the pixel under the pointer"},
        {32831, "Show/Hide the values along a line dragged on the image"},
        {32832, "Show/Hide the statistics of a box dragged on the image"},
        // Prompts of framework commands, as the application words them.
        {57600, "Create a new document"},
        {57601, "Open an image file"},
        {57602, "Close the active image"},
        {57603, "Save the active image as a BMP"},
        {57604, "Save the active image as a BMP"},
        {57606, "Change the printer and printing options"},
        {57607, "Print the active image"},
        {57608, "Display full pages"},
        {57634, "Copy the image to the Clipboard"},
        {57616, "Open this image"},
        {57617, "Open this image"},
        {57618, "Open this image"},
        {57619, "Open this image"},
        {57648, "Open another window for the active image"},
        {57649, "Arrange icons at the bottom of the window"},
        {57650, "Arrange windows so they overlap"},
        {57651, "Arrange windows as non-overlapping tiles"},
        {57664, "Display program information, version number and copyright"},
        {57665, "Quit KELDAN"},
        {57666, "List Help topics"},
        {57667, "Display instructions about how to use help"},
        {57668, "Display help for clicked buttons, menus and windows"},
        {57669, "Display help for current task or command"},
        {59392, "Show or hide the toolbar"},
        {59393, "Show or hide the status bar"},
    };
    // Returning a reference avoids copying the map, and it gives every caller the same object,
    // which the iterator comparison in AfxLoadString depends on.
    return table;
}
} // namespace

// Texts come back exactly as stored: markers such as %1 and %2 are not filled in, and the trailing
// blanks of entry 59142 stay. For example, 61219 gives "No more files.", while 1, which has no
// entry, gives an empty string and no exception.
std::string AfxLoadString(unsigned id) {
    // The map is const, so operator[], which inserts missing keys, is not available; find reports
    // a missing number without changing anything.
    auto it = Table().find(id);
    // The end test has to come before it->second, because the end iterator must not be
    // dereferenced. The result is a copy of the literal that the caller owns and may change.
    return it == Table().end() ? std::string() : std::string(it->second);
}
