// The shell's COM headers (shobjidl.h, shlobj.h), for every file of the program that needs
// them. The Windows SDK's headers (MinGW-w64's) declare with them an interface ICondition of
// Windows Search, whose name the program's own conditions carry (model/condition.h); the
// program never uses the search one, so its name is changed while those headers are read.
#pragma once
#include <windows.h>
#define ICondition WindowsSearchCondition
#include <shobjidl.h>
#include <shlobj.h>
#undef ICondition
