// The texts of the main window's title and tray tooltip.
#pragma once
#include "base/string.h"

// The product's name in the program's texts.
constexpr const char* PRODUCT_NAME = "The Zelk";

// Connected: the user name and "@" (both left out for an empty user name) and the server;
// otherwise "not connected". Then " - The Zelk " and the client's version:
// "admin@127.0.0.1 - The Zelk 1.0", "not connected - The Zelk 1.0".
string formatWindowTitle(bool connected, const string& user, const string& server);
