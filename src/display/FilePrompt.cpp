/*
 * Runs the open or save file prompt through the application's user interface object and remembers
 * the outcome in the profile. PromptFileName() builds the filter list and starting folder, runs
 * the dialog, then hands back the choice and stores it for the next prompt. Open and save keep
 * separate profile sections, so neither moves the other's remembered folder.
 */
#include "display/FilePrompt.h"

#include "platform/Profile.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>

namespace {

// Paths and directory texts live in buffers of 260 characters, the terminating zero included.
constexpr size_t kPathBuffer = 260;

void CutToBuffer(std::string& s) {
    if (s.size() > kPathBuffer - 1)
        s.resize(kPathBuffer - 1);
}

} // namespace

// The folder comes without its trailing slash, except for the root: "/a/b.img" gives "/a",
// "/b.img" gives "/". A bare name gives an empty text, which PromptFileName() takes as "use the
// remembered folder".
std::string PromptDirectoryText(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::pair<std::string, std::string>
JoinedFilter(const std::string& name, const std::vector<std::pair<std::string, std::string>>& filters) {
    // The name lists the patterns as the user knows them; the pattern takes each in both letter cases,
    // since archives come in either.
    std::string shown;
    std::string pattern;
    // With the name "Images", the patterns "*.tif" and "*.img" give "Images (*.tif, *.img)" and
    // "*.tif *.TIF *.img *.IMG".
    for (const auto& [filterName, filterPattern] : filters) {
        std::string one = filterPattern;
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        // A "*.*" entry would make the joined filter match everything, so it is left out.
        if (one.empty() || one == "*.*")
            continue;
        std::string upper = one;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        shown += (shown.empty() ? "" : ", ") + one;
        pattern += (pattern.empty() ? "" : " ") + one;
        if (upper != one)
            pattern += " " + upper;
    }
    return {name + " (" + shown + ")", pattern};
}

bool PromptFileName(std::string& fileName, unsigned titleId, unsigned flags, bool bOpen,
                    const CFileFilters& filters, int* pFilterIndex, std::vector<std::string>* pChosen) {
    CFileDialogSpec spec;
    spec.bOpen = bOpen;
    spec.nFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | flags;
    spec.strTitle = AfxLoadString(titleId);

    spec.filters = filters.filters;
    const int nJoined = filters.strJoinedName.empty() ? 0 : 1;
    // Callers count filters without the joined entry, which is inserted in front, so their index
    // shifts up by one. 0 stays 0, meaning no preference.
    spec.nFilterIndex = filters.nFilterIndex > 0 ? filters.nFilterIndex + nJoined : 0;
    spec.strDefExt = filters.strDefExt;
    if (nJoined)
        spec.filters.insert(spec.filters.begin(), JoinedFilter(filters.strJoinedName, spec.filters));
    // Appended last so that the indexes of the caller's filters don't move.
    spec.filters.emplace_back(AfxLoadString(AFX_IDS_ALLFILTER), "*.*");

    spec.strFileName = fileName;
    if (bOpen) {
        // In the active image's folder when there is one, else with the last file chosen.
        const std::string activeDir = PromptDirectoryText(fileName);
        spec.strFileName =
            activeDir.empty() ? AfxGetProfileString("FileOpen", "Path", "", kPathBuffer) : std::string();
        spec.strInitialDir =
            activeDir.empty() ? AfxGetProfileString("FileOpen", "Dir", "", kPathBuffer) : activeDir;
        // Replaces the caller's index when opening. The stored value excludes the joined entry:
        // choosing that entry (index 1) stores 0, and 0 + 1 selects it again next time.
        spec.nFilterIndex = AfxGetProfileInt("FileOpen", "Filter", 0) + nJoined;
    } else {
        // A proposed name with its folder (the image's) starts there.
        const std::string nameDir = PromptDirectoryText(fileName);
        spec.strInitialDir =
            nameDir.empty() ? AfxGetProfileString("FileSaveAs", "Dir", "", kPathBuffer) : nameDir;
    }
    CutToBuffer(spec.strFileName);

    IUserInterface* ui = AfxServices().pUI;
    // Without a user interface, or when the dialog reports failure, the caller's variables and the
    // profile stay as they were.
    if (!ui || !ui->RunFileDialog(spec))
        return false;

    fileName = spec.strFileName;
    if (pChosen) {
        *pChosen = spec.chosenFiles;
        // A dialog that fills in only the single name still yields a list of one, so callers can
        // loop over pChosen.
        if (pChosen->empty())
            pChosen->push_back(fileName);
    }
    if (pFilterIndex)
        *pFilterIndex = spec.nFilterIndex - nJoined;
    std::string dir = PromptDirectoryText(fileName);
    CutToBuffer(dir);
    if (bOpen) {
        AfxWriteProfileString("FileOpen", "Path", fileName);
        AfxWriteProfileString("FileOpen", "Dir", dir);
        AfxWriteProfileString("FileOpen", "Filter", std::to_string(std::max(0, spec.nFilterIndex - nJoined)));
    } else {
        AfxWriteProfileString("FileSaveAs", "Dir", dir);
    }
    return true;
}
