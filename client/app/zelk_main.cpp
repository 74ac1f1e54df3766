// zelk.exe: the program an operator runs (client/frame/client_start.h).
#include <windows.h>
#include "base/ostream.h"
#include "client/frame/client_start.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int code = runClient(instance, commandLineArguments());
  // Everything of the client is released by now. The exit code must reach whoever started
  // the program: under Wine the system libraries' own detaching after a normal exit can
  // lose the X connection and end the process with 0 whatever the code was, so the
  // process ends here.
  cout.flush();
  TerminateProcess(GetCurrentProcess(), (UINT)code);
  return code;
}
