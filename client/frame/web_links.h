// The maker's web pages that the main window opens in the browser: the web site (the
// banner) and the online usage notes ("Help").
#pragma once
#include "base/function.h"
#include "base/string.h"

// The addresses (placeholders until the maker's real ones are known).
extern const char ZELK_WEB_SITE[];
extern const char ZELK_USAGE_NOTES[];

// Opens the link in the browser (ShellExecuteW "open"); a failure is logged.
void openWebLink(const string& link);
// Tests put a stand-in in place of the browser (an empty function restores it).
typedef function<void(const string&)> WebLinkOpener;
void setWebLinkOpener(const WebLinkOpener& opener);
