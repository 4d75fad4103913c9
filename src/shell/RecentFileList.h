// The recent-file list: four paths, newest first, kept in "Recent File List" as "File1".."File4".
// Written whenever it changes, so "File1" always names the file opened last.
#pragma once

#include <string>
#include <vector>

class CRecentFileList {
public:
    static constexpr int kSize = 4;

    // Reads "File1".."File4"; empty keys are left out.
    void ReadList();
    // Writes every entry, and empty texts for the unused ones.
    void WriteList() const;

    // The path goes to the top; an entry with the same path moves up instead of doubling.
    void Add(const std::string& path);
    void Remove(int nIndex);

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    const std::string& operator[](int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }
    // Menu text of an entry: "&1 " and the path, shortened for the menu.
    std::string GetMenuText(int nIndex) const;

private:
    std::vector<std::string> m_entries;
};
