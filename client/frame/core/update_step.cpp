// Where the update's second step may replace files.
#include "client/frame/core/update_step.h"
#include "base/ostream.h"

// Derives the directory to update from the staging directory's path and names the entries to spare
// there.
bool updateTargetDirectory(const string& programDirectory, string& target) {
  if (!programDirectory.endsWith("\\new\\")) {
    cout << "do-update: " << programDirectory << " is no staging directory \\new\\, nothing is replaced" << endl;
    return false;
  }
  // Drops "new\" but keeps the backslash before it: "C:\app\new\" gives "C:\app\".
  target = programDirectory.substr(0, programDirectory.length() - 4);
  return true;
}

bool isKeptByUpdate(const string& name) { return name == "data" || name == "new" || name == "uninstall.exe"; }
