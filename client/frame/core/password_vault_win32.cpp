// Kept passwords through the system's data protection (CryptProtectData for the signed-in
// user, without any prompt).
#include <windows.h>
#include <wincrypt.h>
#include "client/frame/core/password_vault.h"
#include "base/diag.h"
#include "base/ostream.h"

namespace {

// Seals and opens passwords through one routine whose flag picks the direction, so both share the
// failure log and the release of the system's buffer. The result is assigned only on success, and
// a refused call leaves the caller's string alone.
const WCHAR DESCRIPTION[] = {'z', 'e', 'l', 'k', 0};

bool transform(const string& in, string& out, bool seal) {
  DATA_BLOB input;
  input.pbData = (BYTE*)in.c_str();
  input.cbData = in.length();
  DATA_BLOB output = {0, nullptr};
  BOOL ok = seal ? CryptProtectData(&input, DESCRIPTION, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                 : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
  if (!ok) {
    string text;
    cout << "password vault: " << (seal ? "CryptProtectData: " : "CryptUnprotectData: ")
         << lastErrorText(text, 0) << endl;
    return false;
  }
  // Built with an explicit length, because sealed bytes may contain zeros.
  out = string((const char*)output.pbData, output.cbData);
  // After opening, this buffer holds the clear password, so it is wiped before LocalFree returns
  // it.
  SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return true;
}

}  // namespace

bool sealPassword(const string& password, string& sealed) { return transform(password, sealed, true); }

bool openPassword(const string& sealed, string& password) { return transform(sealed, password, false); }
