// Output files of keldan-cli: written beside their destination and renamed into place when complete,
// so a failed write (a full disk, a file-size limit) leaves whatever was there as it was, and a
// destination that is no regular file (a device, a FIFO, a directory) is refused before any byte.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// write() puts the bytes into the stream and returns FALSE when it could not. FALSE, after a message
// (CliTell), when the file could not be made, written or put in place. A write() that has told its own
// reason returns FALSE with errno set to ECANCELED: nothing more is told.
bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

// Names in JSON: a file name is bytes and need not be UTF-8, which a JSON text must be. A name that is
// valid UTF-8 is given as it stands; for one that is not, the JSON string has U+FFFD for each invalid
// sequence (readable, not openable), and a member beside it ("file_bytes", "output_bytes", "path_bytes")
// gives the name with every byte outside a valid UTF-8 sequence, and every "%", as %XX (two upper-case
// hex digits): Python's urllib.parse.unquote_to_bytes gives back the exact bytes.
// Length in bytes of the valid UTF-8 sequence at text[at], or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& text, size_t at);
bool IsUtf8(const std::string& text);
std::string PercentEscapeInvalidUtf8(const std::string& text);

// The cores this process may run on: the default number of worker threads.
unsigned MachineCores();

// A whole positive decimal number of at most six digits.
bool ParseCount(const std::string& text, unsigned long& value);

// A failure message of keldan-cli: "keldan-cli: TEXT" on standard error, or, while a CCliTellSink is
// set up on the calling thread, kept by it.
void CliTell(const std::string& text);

// For its life, the messages of CliTell on this thread, and the system error of the last failed
// WriteOutputFile, are kept here instead of told: a worker of a batch tells them in the order of
// the files.
class CCliTellSink {
public:
    CCliTellSink();
    ~CCliTellSink();
    CCliTellSink(const CCliTellSink&) = delete;
    CCliTellSink& operator=(const CCliTellSink&) = delete;
    std::vector<std::string> m_messages;
    int m_nWriteError = 0;

private:
    CCliTellSink* m_pOuter;
};
