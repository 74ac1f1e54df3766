// Symbolic links of the file system under the program that its file calls cannot see (the Win32
// side of the file tool, base/files_win32.cpp, asks).
//
// The Windows program needs nothing here: Windows shows its links (junctions, symbolic links)
// as reparse points and removes the link, never its target. The winelib program lies on a Unix
// file system, whose symbolic links Wine's file calls follow: a link to a file shows no reparse
// attribute, DeleteFileW deletes the file it names and keeps the link, and RemoveDirectoryW
// tries the directory it names. Its side finds such a link by its Unix name and removes it as
// a link (host_links_winelib.cpp; host_links_mingw.cpp is the Windows side).
#pragma once
#include "base/string.h"
#include "base/widestring.h"

// The host's own name of path when path is a symbolic link that the file calls follow (also
// a dangling one); empty otherwise, and always in the Windows program.
string hostLinkName(const wchar16* path);

// Removes the link of that name itself, not what it names; false (with the system's error
// ERROR_ACCESS_DENIED) when it cannot.
bool removeHostLink(const string& hostName);
