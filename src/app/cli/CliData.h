// What keldan-cli tells about an image's data, for every file (SFDU and modern path alike): the `data`
// member of `info --json`, the values as a NumPy file (--values), and the band option (--band N).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class CKeldanDoc;

// The `data` member: format, files, offset, type, byte order, bands and storage, sizes, frames, mask,
// scaling, specials, valid range of the shown band, and whether the display is normalised.
nlohmann::ordered_json DataJson(const CKeldanDoc& doc, const std::string& path);

// Every band's values as read (byte order resolved, not scaled), shape (bands, lines, samples), as a
// .npy file; FALSE after a message on standard error.
bool WriteValuesNpy(const CKeldanDoc& doc, const std::string& out);

// "--band N": N as a whole number of at least 1, or none (the caller's usage error).
std::optional<long long> ParseBandOption(const char* text);

// Shows band N (1-based) of the opened document; FALSE after a usage message when it has no such band.
bool ApplyBandOption(CKeldanDoc& doc, long long band);
