// The files a batch over whole trees works on, in the order Next would show them: the paths given, one
// after the other; a directory's files (by the listing rules of Next: visible regular files, NameLess
// order), then its subdirectories in the same way, pre-order, never through a symbolic link to a
// directory (so a link loop cannot lead the walk round in a circle).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CWalkItem {
    std::string path;     // the file, or the directory that could not be listed
    std::string relative; // its name below the output folder: the file's name, or D's name/path below D
    std::string error;    // not empty: path is a directory that could not be listed (or a missing PATH)
};

// keep(name) says which file names are taken (the registered extensions). A detached label NAME.LBL or
// NAME.XML beside a taken file of the same name (letter case ignored) is left out: its image is read
// with it.
// A directory given as path "" or "/" is the root. Nothing is opened; each directory is listed once.
std::vector<CWalkItem> CollectWalk(const std::vector<std::string>& paths,
                                   const std::function<bool(const std::string&)>& keep);

// path with "." and ".." resolved and no trailing "/", made whole from the working directory.
std::string WholePath(const std::string& path);
