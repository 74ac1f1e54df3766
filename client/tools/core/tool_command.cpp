/*
 * Answers what has to be known before a tool is run: whether it needs a router, which SNMP profile
 * applies, and what its command looks like for a given device. Session and device may both be
 * null, and each function then falls back to what is left.
 */
#include "client/tools/core/tool_command.h"
#include "base/utility.h"
#include "client/session/session.h"
#include "model/template.h"
#include "model/types/types.h"

bool toolNeedsRouter(uint32_t type) {
  return type == TOOL_TERMINAL || type == TOOL_REMOTE || type == TOOL_TORCH || type == TOOL_BANDWIDTH_TEST;
}

uint32_t firstAddress(Device* device) { return device && device->addresses.size() ? device->addresses[0] : 0; }

uint32_t toolSnmpProfile(Session* session, Device* device) {
  uint32_t profile = device ? device->snmpProfileID : 0xFFFFFFFFu;
  // The configuration is consulted only when the device names no profile and the session status is
  // 2; otherwise 0xFFFFFFFF can be the result.
  if (profile == 0xFFFFFFFFu && session && session->getStatus() == 2) profile = session->getConfig()->snmpProfileID;
  return profile;
}

string expandToolCommand(Session* session, Device* device, const string& command) {
  vector<TemplateBinding> bindings;
  // Declared at function level because the bindings hold a bare pointer to it: a default
  // DeviceType made below has to live until expandTemplate returns.
  Ptr<DeviceType> type;
  if (session) {
    if (AMirror* types = session->mirrorOf<DeviceType>())
      if (device) type = static_cast<DeviceType*>(types->find(device->typeID));
    if (!type) type = new DeviceType;
    if (TemplateContextSet* variables = session->getVariableContext()) {
      bindings.push_back(TemplateBinding{variables->get(TEMPLATE_DEVICE_TYPE), type.get()});
      bindings.push_back(TemplateBinding{variables->get(TEMPLATE_DEVICE), device});
      bindings.push_back(TemplateBinding{variables->get(TEMPLATE_ADMIN), nullptr});
    }
  }
  // One pass, and the environment's names only in the command's own text: a value (a
  // password above all) reaches the program as it stands, whatever "[...]" or "%...%" it holds.
  return expandTemplate(bindings, command, &expandEnvironment);
}

vector<string> toolCommandSecrets(Session* session, Device* device) {
  vector<string> secrets;
  // Meant for masking an expanded command before it is shown; a password that is empty is listed
  // too.
  if (session && session->getLogin()) secrets.push_back(session->getLogin()->password);
  if (device) secrets.push_back(device->pwd);
  return secrets;
}
