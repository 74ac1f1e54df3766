// Native stand-in of the kept passwords: no data protection, so nothing is sealed or opened.
#include "client/frame/core/password_vault.h"
#include "base/ostream.h"

bool sealPassword(const string&, string&) {
  cout << "password vault: no data protection here, the password is not kept" << endl;
  return false;
}

bool openPassword(const string&, string&) {
  cout << "password vault: no data protection here, the kept password is not read" << endl;
  return false;
}
