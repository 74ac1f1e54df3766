// The system's generator in the product: one CryptoAPI provider (a verify context, no key
// container, no user interface), acquired on first use and kept until exit.
#include "base/diag.h"
#include "net/random.h"
#include <windows.h>
#include <wincrypt.h>

namespace {
struct Provider {
  HCRYPTPROV handle = 0;
  ~Provider() {
    if (handle) CryptReleaseContext(handle, 0);
  }
};
}  // namespace

bool systemRandom(uint8_t* out, uint32_t n, string& why) {
  static Provider provider;
  string text;
  if (!provider.handle &&
      !CryptAcquireContextW(&provider.handle, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    provider.handle = 0;
    why = "CryptAcquireContext failed: " + lastErrorText(text);
    return false;
  }
  if (!CryptGenRandom(provider.handle, n, out)) {
    why = "CryptGenRandom failed: " + lastErrorText(text);
    return false;
  }
  return true;
}
