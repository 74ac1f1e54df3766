// The main window's title.
#include "client/frame/core/window_title.h"
#include "base/version.h"

// Appends the parts from left to right; an empty user also drops the "@", and both cases share the
// same ending with name and version.
string formatWindowTitle(bool connected, const string& user, const string& server) {
  string title;
  if (connected) {
    if (!user.empty()) {
      title.append(user);
      title.append("@");
    }
    title.append(server);
  } else {
    title.append("not connected");
  }
  title.append(" - ");
  title.append(PRODUCT_NAME);
  title.append(" ");
  title.append(clientVersion());
  return title;
}
