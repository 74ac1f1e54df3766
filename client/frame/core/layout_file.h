// The layout store file "zelk.viw" in the data directory: the whole local configuration
// of the client (window placement and settings, saved servers, preferences), read once at
// start-up and written when the main window closes.
//
//   StringMap::Holder store = readLayoutFile(dataDirectory + LAYOUT_FILE_NAME);
//   ...
//   writeLayoutFile(path, *store);
//
// A missing file gives an empty store; a damaged one (cut short, malformed, too large)
// gives an empty store and a log line, so the client starts with its defaults and writes
// a sound file at the next close. Writing goes through a temporary file beside the target
// that then replaces it, so a write that fails half-way leaves the previous file whole.
#pragma once
#include "base/string.h"
#include "message/string_map.h"
#include <cstdint>

constexpr const char* LAYOUT_FILE_NAME = "zelk.viw";
// A file larger than this is not a layout store.
const uint32_t LAYOUT_FILE_MAX = 64u << 20;

// The store of the bytes: an empty store (with the log line "layout store <what> is
// damaged, starting with the defaults") when they are no well-formed store. No bytes at
// all give an empty store without a line.
StringMap::Holder parseLayoutStore(const uint8_t* data, uint32_t length, const string& what);
// The store of the file at the path (see above).
StringMap::Holder readLayoutFile(const string& path);
// Writes the store; false (logged) when it could not be written.
bool writeLayoutFile(const string& path, const StringMap& store);
