/*
 * Keeps the recent paths in memory, newest first, and mirrors them to numbered profile keys.
 * ReadList should run before the first Add or Remove, since both rewrite every key from memory and
 * would wipe what was saved.
 */
#include "shell/RecentFileList.h"

#include "files/Path.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {
const char* const kSection = "Recent File List";
// Keys count from 1, entries from 0: entry 0 is File1.
std::string KeyOf(int i) {
    return "File" + std::to_string(i + 1);
}
} // namespace

void CRecentFileList::ReadList() {
    m_entries.clear();
    for (int i = 0; i < kSize; ++i) {
        std::string path = AfxGetProfileString(kSection, KeyOf(i), "", 260);
        // Gaps close up: with only File1 and File3 set, File3 becomes entry 1.
        if (!path.empty())
            m_entries.push_back(path);
    }
}

void CRecentFileList::WriteList() const {
    // Goes through all the keys, so those left over from a longer list are blanked.
    for (int i = 0; i < kSize; ++i)
        AfxWriteProfileString(kSection, KeyOf(i), i < GetSize() ? (*this)[i] : std::string());
}

void CRecentFileList::Add(const std::string& path) {
    // A name with a line break cannot be kept in the profile; the file itself still opens.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos)
        return;
    // Removing the old entry first lets a reopened file move up without pushing another off the
    // end.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (GetSize() > kSize)
        m_entries.resize(kSize);
    WriteList();
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    m_entries.erase(m_entries.begin() + nIndex);
    WriteList();
}

std::string CRecentFileList::GetMenuText(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize())
        return {};
    std::string text = "&" + std::to_string(nIndex + 1) + " ";
    // Shortening comes before the doubling, so added ampersands do not count towards the 40. Entry
    // 0 with the path a&b.img gives "&1 a&&b.img".
    for (char c : ShortenPath((*this)[nIndex], 40)) {
        text += c;
        if (c == '&')
            text += '&'; // an ampersand in a file name is no mnemonic
    }
    return text;
}
