// Opening the maker's web pages.
#include "client/frame/web_links.h"
#include "base/files_sys.h"
#include "base/ostream.h"

// Opens links through a replaceable function if one is set, else through the system shell.
const char ZELK_WEB_SITE[] = "https://www.zelk.example/";
const char ZELK_USAGE_NOTES[] = "https://www.zelk.example/manual/";

namespace {

// A local static is built at first use, so it is ready whenever setWebLinkOpener is called.
WebLinkOpener& opener() {
  static WebLinkOpener stand;
  return stand;
}

}  // namespace

void setWebLinkOpener(const WebLinkOpener& o) { opener() = o; }

void openWebLink(const string& link) {
  if (opener()) {
    // Calls a copy, so the function may replace the opener while it runs.
    WebLinkOpener call(opener());
    call(link);
    return;
  }
  intptr_t result = sysShellExecute(link, string());
  if (result <= 32) cout << "MainWindow: cannot open " << link << ": " << (int64_t)result << endl;
}
