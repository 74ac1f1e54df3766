// Kept passwords: a password that the operator asked to remember is written into the
// layout store only in the protected form that the system's data protection gives for the
// signed-in user (CryptProtectData), never in clear. The product seals and opens with the
// system (password_vault_win32.cpp); the native build of the plain code has no such
// service (password_vault_null.cpp): sealing fails there, so no password is kept.
#pragma once
#include "base/string.h"

// The protected bytes of the password; false (logged) when the system refuses.
bool sealPassword(const string& password, string& sealed);
// The password of protected bytes; false (logged) when they do not open for this user.
bool openPassword(const string& sealed, string& password);
