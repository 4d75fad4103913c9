// Stepping through the files on disk: the neighbouring file with the same extension in a directory, and
// the walk through the whole directory tree that Next and Previous continue in when a directory is
// exhausted. Directories are "/"-separated paths without a trailing "/"; the root is the empty text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// Name order of every listing: letter case ignored first, then used (by character code) for names that
// differ only in case, so MOON < Moon < moon and the order is the same on every host.
bool NameLess(const std::string& a, const std::string& b);

// The regular files of dir whose extension equals ext without regard to case (ext empty: files without
// an extension), hidden ones (name begins with ".") left out, sorted by NameLess. Empty when dir cannot
// be listed.
// Listings are kept in core and used again while their directory's status (modification and change time
// to the nanosecond, size, identity) stays as it was when they were made; it is read at every call.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& ext);
// The subdirectories of dir (not symbolic links to directories, which could lead the walk round in a
// circle), hidden ones left out, sorted by NameLess. Empty when dir cannot be listed.
std::vector<std::string> ListDirectories(const std::string& dir);

// One level of a walk over files of several extensions, in a single listing of dir: the regular files
// whose names keepFile accepts and the subdirectories, by the rules of ListFiles and ListDirectories,
// each sorted by NameLess. FALSE with ec set when dir cannot be listed or its listing broke off (what
// was read by then is kept).
bool ListLevel(const std::string& dir, const std::function<bool(const std::string&)>& keepFile,
               std::vector<std::string>& files, std::vector<std::string>& subdirs, std::error_code& ec);

// The index of the entry after (nDirection 0) or before (1) name in a list sorted by NameLess; name is looked
// up exactly first, then without regard to case. When name is not in the list: the first (0) or the last (1)
// entry. None when the list is empty or name is its last entry in that direction.
std::optional<size_t> StepInList(const std::vector<std::string>& list, const std::string& name,
                                 int nDirection);

// The file after (0) or before (1) name among dir's files with extension ext, as dir + "/" + entry.
std::optional<std::string> FindNeighbourFile(const std::string& dir, const std::string& name,
                                             const std::string& ext, int nDirection);
// The last file of dir in the direction (the last one for 0, the first one for 1); none when dir has no
// file with extension ext.
std::optional<std::string> FindLastFile(const std::string& dir, const std::string& ext, int nDirection);

// The next (0) or previous (1) directory of the walk through the tree below top (the root "" unless a
// narrower tree is asked for), continuing from dir's subdirectory name (empty name: from dir itself).
// Forward the walk is pre-order and never returns top; backward it is the exact reverse and ends with
// top. The walk never goes above top. None at the end of the walk.
std::optional<std::string> FindNeighbourDirectory(const std::string& dir, const std::string& name,
                                                  int nDirection, const std::string& top = std::string());

// The file one Next (0) or Previous (1) step from path opens: path's neighbour with the same extension,
// else the first (last) such file of the next (previous) directory of the walk that has one. path need
// not exist any more. onDirectory is told every directory the search moves on to. None at the end.
std::optional<std::string> FindStepFile(const std::string& path, int nDirection,
                                        const std::function<void(const std::string&)>& onDirectory = {},
                                        const std::string& top = std::string());

// The top of the tree Next and Previous walk: $KELDAN_WALK_TOP when set (a mounted archive, or a test's
// temporary folder), in the walk's form (whole, no trailing "/"); else the root "".
std::string GetWalkTop();
// The top a step from a document uses: $KELDAN_WALK_TOP when set; else the one chosen in Options
// (KELDAN.INI "Options"/"WalkTop": a folder, or kWalkTopOpened for the folder the document was opened
// from, openedFolder); else the root "". Always in the walk's form.
inline constexpr const char* kWalkTopOpened = "<opened folder>";
std::string GetWalkTop(const std::string& openedFolder);
// "Options"/"WalkTop" as written by Options > Walk Top: empty (the whole tree), kWalkTopOpened or a
// folder.
std::string GetWalkTopSetting();
void SetWalkTopSetting(const std::string& value);
