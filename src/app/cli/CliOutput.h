// Output files of keldan-cli: written beside their destination and renamed into place when complete,
// so a failed write (a full disk, a file-size limit) leaves whatever was there as it was, and a
// destination that is no regular file (a device, a FIFO, a directory) is refused before any byte.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// write() puts the bytes into the stream and returns FALSE when it could not. FALSE, after a message
// on standard error, when the file could not be made, written or put in place.
bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*)>& write);
