// The tool launchers and runTool: windows under the session's window manager, message
// boxes over the main window, and commands started through the shell.
#include "client/tools/tool_launcher.h"
#include "base/diag.h"
#include "base/files.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/address_scan_window.h"
#include "client/tools/bw_test_window.h"
#include "client/tools/core/terminal.h"
#include "client/tools/terminal_window.h"
#include "client/tools/torch_window.h"
#include "client/tools/ping_window.h"
#include "client/tools/snmp_table_window.h"
#include "client/tools/snmp_walk_window.h"
#include "client/tools/radio_scan_window.h"
#include "client/tools/traceroute_window.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"
#include "gui/persist_manager.h"
#include "model/types/types.h"

namespace {

// Brings an open window of the kind and key forward; true when there was one.
bool activate(WindowManager* manager, const char* kind, uint32_t key) {
  // The key is cast to a signed number here and again at every open call, and the two must stay
  // alike for a window to be found later. An address with its top bit set turns negative, for
  // example 0xC0A80001 becomes -1062731775, but it does so on both sides and still matches.
  return manager->activate(string(kind), (int32_t)key, true);
}

}  // namespace

void openPingWindow(Session* session, uint32_t address) {
  // A null session and a session without a window manager both end in a null manager, so one test
  // below covers them.
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // The null test must stand first, since activate calls through the manager. When activate finds
  // a window the launcher ends here and constructs nothing.
  if (!manager || activate(manager, "ping", address)) return;
  // The Ptr holds the window while open runs and lets go when the function returns; after that the
  // window lives only as long as someone else holds it.
  Ptr<PingWindow> window(new PingWindow(session, address));
  // Kind and key must be the same pair that activate was asked for, or the next launch would miss
  // this window and open a second one.
  manager->open(window, string("ping"), (int32_t)address, nullptr);
}

void openTracerouteWindow(Session* session, uint32_t address) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // The kind is part of the match, so a ping and a traceroute window for the same address can be
  // open side by side.
  if (!manager || activate(manager, "traceroute", address)) return;
  Ptr<TracerouteWindow> window(new TracerouteWindow(session, address));
  manager->open(window, string("traceroute"), (int32_t)address, nullptr);
}

void openScanWindow(Session* session, uint32_t address) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager || activate(manager, "scan", address)) return;
  // The address serves only as the window's key here; the constructor gets the session alone.
  Ptr<AddressScanWindow> window(new AddressScanWindow(session));
  manager->open(window, string("scan"), (int32_t)address, nullptr);
}

void openBwTestWindow(Session* session, Device* device, uint32_t toDevice) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // The device has to be tested before the next line reads its id, so activate cannot share this
  // condition as it does in the address launchers.
  if (!manager || !device) return;
  uint32_t key = (uint32_t)device->getId();
  // Only the device counts for the match: a launch with another toDevice while the window is open
  // brings that window forward, and the new toDevice is not used.
  if (activate(manager, "bwtest", key)) return;
  Ptr<BwTestWindow> window(new BwTestWindow(session, key, toDevice));
  manager->open(window, string("bwtest"), (int32_t)key, nullptr);
}

void openTorchWindow(Session* session, Device* device, uint32_t interfaceId) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager || !device) return;
  // Keyed by the device object itself: another copy of the same device opens its own.
  uint32_t key = (uint32_t)(uintptr_t)device;
  if (activate(manager, "torch", key)) return;
  // The window is given the device's id rather than the pointer, and looks the device up by that
  // id when a run starts.
  Ptr<TorchWindow> window(new TorchWindow(session, (uint32_t)device->getId(), interfaceId));
  manager->open(window, string("torch"), (int32_t)key, nullptr);
}

void openTerminalWindow(Session* session, Device* device, uint32_t kind, const string& address, const string& user,
                        const string& password) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  // There is no activate call and the key below is a constant 0, so each call makes a window. The
  // device is handed on untested and may be null.
  Ptr<TerminalWindow> window(new TerminalWindow(session, device, kind, address, user, password));
  manager->open(window, string("terminal"), 0, nullptr);
}

void openRemoteDialog(Session* session, Device* device) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  Ptr<RemoteConnectDialog> dialog(new RemoteConnectDialog(session, device));
  manager->open(dialog, string("remote"), 0, nullptr);
}

void openSnmpWalkWindow(Session* session, uint32_t address, uint32_t profileId) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // The profile is not part of the key: a second launch for the same address with another profile
  // shows the window that is already open.
  if (!manager || activate(manager, "snmpwalk", address)) return;
  Ptr<SnmpWalkWindow> window(new SnmpWalkWindow(session, address, profileId));
  manager->open(window, string("snmpwalk"), (int32_t)address, nullptr);
}

void openSnmpTableWindow(Session* session, uint32_t address, uint32_t profileId, uint32_t agent, uint32_t entryId) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  // One window per table and address: the kind names the table, so that each table keeps
  // its own placement. A table the MIB does not know opens nothing.
  AMirror* nodes = session->mirrorOf<MibNode>();
  BaseObject* node = nodes ? nodes->find(entryId) : nullptr;
  if (!node) return;
  // Keeps the node alive while its name is read and the window is made, even if the mirror lets go
  // of it meanwhile.
  Ptr<BaseObject> hold(node);
  // For a node named ifEntry the kind becomes "snmptable ifEntry", so two tables of one address
  // never share a window.
  string kind = string("snmptable ") + node->name;
  if (manager->activate(kind, (int32_t)address, true)) return;
  Ptr<SnmpTableWindow> window(new SnmpTableWindow(session, address, profileId, agent, entryId));
  manager->open(window, kind, (int32_t)address, nullptr);
}

void openSpectralScanWindow(Session* session, Device* device, uint32_t interfaceId) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  // Every launch a scan of its own (the key means nothing); without a device the operator
  // chooses one in the form.
  const uint32_t deviceId = device ? (uint32_t)device->getId() : 0xFFFFFFFFu;
  Ptr<SpectralScanWindow> window(new SpectralScanWindow(session, deviceId, interfaceId));
  manager->open(window, string("spectral scan"), 0, nullptr);
}

void runTool(Session* session, Device* device, uint32_t toolId) {
  // Unlike the launchers, which accept a null session, this function calls through it on the next
  // line.
  if (!session) return;
  Ptr<AMirror> tools(session->mirrorOf<Tool>());
  Tool* tool = tools ? static_cast<Tool*>(tools->find(toolId)) : nullptr;
  if (!tool) return;
  // Taken before any test of the device, so firstAddress has to accept null. The address is used
  // by the ping, traceroute, scan and SNMP walk cases.
  uint32_t address = firstAddress(device);
  uint32_t type = tool->type;
  // Tested once ahead of the switch, so the cases need no check of their own. A missing device is
  // refused with the same message as one that is not pallix.
  if (toolNeedsRouter(type) && !(device && device->pallix)) {
    showMessageBox(getMainWindow(), "Error", "This tool works only with pallix devices", nullptr);
    return;
  }
  switch (type) {
    case TOOL_PING: openPingWindow(session, address); break;
    case TOOL_TRACEROUTE: openTracerouteWindow(session, address); break;
    case TOOL_SCAN: openScanWindow(session, address); break;
    case TOOL_EXECUTE: {
      string command = expandToolCommand(session, device, tool->command);
      cout << "current dir: " << currentDirectory() << endl;
      // The expanded command may hold passwords: they are masked in what is logged and shown.
      vector<string> secrets = toolCommandSecrets(session, device);
      // The real command goes to executeCommand with the secrets beside it; any result but 0
      // counts as a failure.
      if (executeCommand(command, secrets) != 0) {
        string error;
        // Fetched first after the failure, because the masking, the logging and the message box
        // may make system calls that replace the last error.
        lastErrorText(error, 0);
        // Log and message box must both use this masked copy and not the command itself.
        string shown = maskSecrets(command, secrets);
        cout << "runTool: execute failed: " << shown << endl;
        showMessageBox(getMainWindow(), "Error",
                       formatString("Execute failed (command: %s): %s", shown.c_str(), error.c_str()), nullptr);
      }
      break;
    }
    case TOOL_TERMINAL: openTerminalWindow(session, device, TERMINAL_CONSOLE, string(), string(), string()); break;
    case TOOL_REMOTE: openRemoteDialog(session, device); break;
    case TOOL_TORCH: openTorchWindow(session, device, 0xFFFFFFFFu); break;
    case TOOL_BANDWIDTH_TEST: openBwTestWindow(session, device, 0xFFFFFFFFu); break;
    case TOOL_SPECTRAL_SCAN: openSpectralScanWindow(session, device, 0xFFFFFFFFu); break;
    case TOOL_SNMPWALK:
      openSnmpWalkWindow(session, address, toolSnmpProfile(session, device));
      break;
    default: break;  // "jandor" and unknown kinds do nothing
  }
}
