// The text of the Image Info window: a short, readable summary of a PDS label. Lines end with "\r\n".
#pragma once

#include <cstdint>
#include <string>

class CPDSLabel;

// The value of the first keyword, else of the second one; every "_" shown as a blank.
std::string FieldValue(const CPDSLabel& label, const char* keyword, const char* keyword2 = nullptr);

// A PDS time (1979-07-09T21:40:00Z) with its first "T" and first "Z" made blanks.
std::string FormatTime(std::string text);

// -1 "last", 0 empty, 1 "first", otherwise |n| with its suffix: 2nd, 11th, 21st, 112th.
std::string FormatOrdinal(int16_t n);

// The words for a Voyager shutter-mode code; a code not in the table is shown as it stands.
std::string ShutterModeText(const std::string& code);

// The whole summary; empty text when there is no label.
std::string BuildLabelSummary(const CPDSLabel* pLabel);

// Lines of the summary as a multi-line field counts them before wrapping: one more than the line
// ends, so empty text is one line and a final "\r\n" opens an empty last line.
// The text with each line longer than nMaxBytes cut there (at a character's start) and ended with an
// ellipsis: a label value of megabytes (an unterminated quote that swallows the rest of the label) is
// shown as its beginning, so laying the text out stays cheap. Lines end with "\r\n".
std::string CutLongLines(const std::string& text, size_t nMaxBytes);
int SummaryLineCount(const std::string& text);
