// The application's string table as data, beneath the framework that shows its texts.
#pragma once

#include <string>

// The text of a string-table entry; empty when there is none.
std::string AfxLoadString(unsigned id);
