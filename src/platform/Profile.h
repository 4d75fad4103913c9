// The private profile file KELDAN.INI: sections and keys compared without regard to case, values as
// text, read into a stated buffer size, each write made at once with every other line kept.
#pragma once

#include <string>

// $KELDAN_INI when set, else $XDG_CONFIG_HOME/KELDAN.INI, else ~/.config/KELDAN.INI.
std::string AfxGetProfilePath();

// The value, or the default when the key is missing; cut to nSize - 1 characters like a
// buffer of nSize characters would hold it.
std::string AfxGetProfileString(const std::string& section, const std::string& key, const std::string& def,
                                size_t nSize);
// Decimal value of the key; the default when the key is missing, 0 when its text holds no number.
int AfxGetProfileInt(const std::string& section, const std::string& key, int def);
// FALSE when the file cannot be written.
bool AfxWriteProfileString(const std::string& section, const std::string& key, const std::string& value);
