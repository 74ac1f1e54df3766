// Router file names as local names. A router lists its files by names of its own choosing
// ("dir/sub/file.txt"); a name is never trusted as a local path: only the part under the
// remote folder that was asked for becomes a local name, and only when every level of it
// is a plain name (no absolute start, drive letter, "." or ".." step, separator, colon,
// wildcard or control character, and no trailing dot or blank that the file system would
// drop), so that a download never writes outside its target folder.
//
//   string rest;
//   switch (routerLocalName("flash/logs", "flash/logs/a/b.txt", rest)) {  // rest "\a\b.txt"
//     case ROUTER_NAME_TAKEN: local = target + rest; break;
//     case ROUTER_NAME_OUTSIDE: break;           // not under the folder: passed over
//     case ROUTER_NAME_UNSAFE: break;            // under it, but no safe local name: skipped
//   }
#pragma once
#include "base/string.h"

enum RouterNameMatch { ROUTER_NAME_OUTSIDE, ROUTER_NAME_UNSAFE, ROUTER_NAME_TAKEN };

// The remote folder without its trailing slashes ("" for the whole store).
string routerFolder(const string& remotePath);

// Whether the router's file lies under the remote folder (or is it), and its local name
// relative to the target: empty for the folder itself, else "\" and the levels below it
// joined by backslashes. An empty folder takes every name ("a/b" gives "\a\b").
RouterNameMatch routerLocalName(const string& remotePath, const string& fileName, string& relative);

// One level of a name (between separators) that the local file system and the router
// both take as a plain name.
bool isPlainNameLevel(const char* begin, const char* end);

// A relative local name (levels joined by backslashes, no leading one) whose every level
// is plain; the empty name (the folder itself) passes.
bool isSafeRelativeName(const string& relative);
