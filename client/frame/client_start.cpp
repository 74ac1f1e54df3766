// The program's start, modes and tear-down.
#include <winsock2.h>
#include <windows.h>
#include "client/frame/client_start.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "client/frame/application.h"
#include "client/frame/core/command_line.h"
#include "client/frame/core/layout_file.h"
#include "client/frame/device_popup_chart.h"
#include "client/frame/list_families.h"
#include "client/frame/program_directory.h"
#include "client/frame/update_install.h"
#include "client/panes/address_tooltips.h"
#include "client/panes/pane_openers.h"
#include "client/panes/panel_frame.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_element_view.h"
#include "client/panes/table_view.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/server_login.h"
#include "client/system/crash_handler.h"
#include "client/system/crash_report_window.h"
#include "client/system/tray_icon.h"
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/tool_launcher.h"
#include "client/windows/discover_info_window.h"
#include "client/windows/notes_window.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/wizards/wizard_openers.h"
#include "client/widgets/view_openers.h"
#include "gui/clipboard.h"
#include "gui/core/interface_ids.h"
#include "gui/file_dialogs.h"
#include "gui/gdi.h"
#include "gui/mainwindow.h"
#include "gui/resource.h"
#include "gui/window.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "net/client_context.h"

namespace {

// The normal mode after the process-wide objects stand: answers the exit code.
int runNormalMode(const CommandLine& line) {
  string programDirectory = getProgramDirectory();
  if (line.has("--finish-update")) finishUpdate(programDirectory);
  if (line.has("--connect")) {
    Ptr<ServerLogin> login(new ServerLogin);
    if (parseConnectWords(line, *login)) setCommandLineLogin(login);
  } else if (isServerOnlyStart(line)) {
    return 0;
  }
  // What the panes and views open in windows of their own.
  registerStandardObjectWindows();
  registerListFamilyWindows();
  registerListFamilyPanes(getPaneRegistry());
  // The tables' device tooltips show the device's popup with its services' chart.
  DevicePopup::show = &showDevicePopupChart;
  PaneOpeners::openObjects = &openObjectsThroughSession;
  PaneOpeners::newNotesWindow = [](Session* session, IWindow* parent, BaseObject* object) -> IBase* {
    return newNotesWindow(session, parent, object);
  };
  TableViewOpeners::openObjectWindow = &openObjectByIdThroughSession;
  ViewOpeners::openObjectWindow = [](Session* session, IEnum* list, uint32_t id, IBase* from) {
    openObjectByIdThroughSession(session, list, id, queryAs<IWindow>(from, IID_WINDOW));
  };
  PaneOpeners::openPanelWindow = &openPanelWindow;
  PaneOpeners::newDiscoverInfoWindow = &newDiscoverInfoWindow;
  ViewOpeners::openPanelWindow = [](Session* session, IWindow* parent, uint32_t id) {
    openPanelWindow(session, parent, id);
  };
  TableViewOpeners::runTool = &runTool;
  // The MIB's trees (the MIB pane, the dense node choices) show the nodes' pictures.
  MibNodePictures::icon = &pickMibNodeIcon;
  MibNodePictures::image = &pickMibNodeIcon2;
  installWizardOpeners();
  StringMap::Holder store = readLayoutFile(getDataDirectory() + LAYOUT_FILE_NAME);
  Ptr<IApplication> application(new MainApplication);
  return runApplication(application, *store);
}

// Releases what the normal mode made, in order.
void tearDown(ClientContext* context) {
  // The tray icon's removal runs on while the rest goes; the process ends soon after, with
  // or without the system's answer (a lost answer leaves the icon only where the system
  // keeps the icons of ended programs).
  waitForTrayRemoval(300);
  setMainWindowObject(nullptr);
  setMainWindow(nullptr);
  setCommandLineLogin(nullptr);
  PaneOpeners::openPanelWindow = nullptr;
  ViewOpeners::openPanelWindow = nullptr;
  TableViewOpeners::runTool = nullptr;
  MibNodePictures::icon = nullptr;
  MibNodePictures::image = nullptr;
  releaseWizardOpeners();
  PaneOpeners::openObjects = nullptr;
  PaneOpeners::newNotesWindow = nullptr;
  PaneOpeners::newDiscoverInfoWindow = nullptr;
  releaseListFamilyHooks();
  DevicePopup::show = nullptr;
  TableViewOpeners::openObjectWindow = nullptr;
  ViewOpeners::openObjectWindow = nullptr;
  clearObjectWindowFactories();
  releaseFileDialogs();
  releaseClipboardWatcher();
  releaseProcessClipboard();
  releaseClipboard();
  releasePaneRegistry();
  releasePanelResources();
  releaseCachedBitmaps();
  releaseResourceImages();
  releaseDefaultGuiFont();
  // cairo's and fontconfig's global caches stay: Wine's own font code shares fontconfig in
  // this process, and FcFini under it stops the process on an assertion.
  releaseDefaultSnmpProfile();
  releaseOtherIdCache();
  setConditionCaches(nullptr);
  delete context;
  delete base;
}

}  // namespace

string commandLineArguments() {
  const WCHAR* p = GetCommandLineW();
  // The program's name: quoted, or up to the first blank.
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return utf16ToUtf8((const wchar16*)p);
}

int runClient(HINSTANCE instance, const string& commandLine) {
  int stackTop = 0;
  setModuleInstance(instance);
  createResourceImages(instance);
  changeDirectory(getProgramDirectory());
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 1), &wsa);
  new BaseGlobals;
  ClientContext* context = new ClientContext;
  registerObjectTypes();
  installCrashHandler(&stackTop);
  cout << "prog dir: " << getProgramDirectory() << endl;

  CommandLine line(commandLine);
  switch (chooseStartMode(line)) {
    case START_CRASH_REPORT:
      installMessageHooks();
      return runCrashReportMode(getDataDirectory());
    case START_DO_UPDATE:
      return runUpdateInstall(getProgramDirectory());
    case START_NORMAL:
      break;
  }
  int code = runNormalMode(line);
  tearDown(context);
  cout << "return" << endl;
  return code;
}
