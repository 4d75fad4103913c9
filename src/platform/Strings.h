// The string table: every message the user sees, by identifier, and %1/%2 formatting.
#pragma once

#include "resources/StringTable.h"

#include <string>

// Identifiers of the application's own entries and of the framework entries it uses.
enum : unsigned {
    IDR_MAINFRAME = 2,
    IDS_NOT_ENOUGH_MEMORY = 61216,
    IDS_UNSUPPORTED_FORMAT = 61217,
    IDS_MARKER_NJPL = 61218,
    IDS_NO_MORE_FILES = 61219,
    IDS_MARKER_CCSD = 61220,
    IDS_CANT_OPEN_ERROR = 61221,
    IDS_PALETTE_MISMATCH = 61222,
    IDS_MAPPING_16BIT = 61223,
    AFX_IDS_IDLEMESSAGE = 57345,
    AFX_IDS_OPENFILE = 61440,
    AFX_IDS_SAVEFILE = 61441,
    AFX_IDS_ALLFILTER = 61442,
    AFX_IDP_INVALID_FILENAME = 61696,
    AFX_IDP_FAILED_TO_OPEN_DOC = 61697,
    AFX_IDP_FAILED_TO_SAVE_DOC = 61698,
    AFX_IDP_PARSE_INT = 61712,
    AFX_IDP_PARSE_INT_RANGE = 61714,
    AFX_IDP_FAILED_INVALID_PATH = 61729,
    AFX_IDP_FAILED_IO_ERROR_READ = 61733,
    ID_INDICATOR_ZOOM = 59142,
};

// Replace every %1 (and %2) in the text; other % signs stay as they are.
std::string AfxFormatStrings(const std::string& text, const std::string& s1, const std::string& s2 = {});
std::string AfxFormatString1(unsigned id, const std::string& s1);
std::string AfxFormatString2(unsigned id, const std::string& s1, const std::string& s2);
// Field index of a text whose fields are separated by sep (a document template's string has seven,
// separated by newlines); empty when there are fewer fields.
std::string AfxExtractSubString(const std::string& text, int index, char sep = '\n');
