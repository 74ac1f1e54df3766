// The address scan tool's window "Scan": a button bar "Start" (the default), "Stop",
// "Close"; a form over the scan options without fields; the table of found addresses
// ("Address", "Time", "DNS", "SNMP", "Netbios"); a one-field status bar. The scan itself
// is not there: "Start" and "Stop" do nothing, no request is sent and no row is added.
//
//   windowManager->open(new AddressScanWindow(session), "scan", address, nullptr);
//
// The window's persisted state is its table's. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "client/tools/tool_window.h"
#include "model/baseobject.h"

class Session;

// The form's object (no field of the form shows its values).
class ScanOptions : public BaseObject {
public:
  uint32_t value = 0;
  vector<uint32_t> list;
};

// One found address.
class ScanResultRow : public BaseObject {
public:
  uint32_t address = 0;
  uint32_t time = 0;  // ms
  vector<uint32_t> list;
  string dnsName;
  string snmpName;
  string netbiosName;
};

class AddressScanWindow : public ToolWindow {
public:
  explicit AddressScanWindow(Session* session);
};
