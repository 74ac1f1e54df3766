#include "client/tools/core/tool_command.h"
#include "base/utility.h"
#include <cstring>
#include "client/session/session.h"
#include "model/template.h"
#include "model/types/types.h"

bool toolNeedsRouter(uint32_t type) {
  return type == TOOL_TERMINAL || type == TOOL_REMOTE || type == TOOL_TORCH || type == TOOL_BANDWIDTH_TEST;
}

uint32_t firstAddress(Device* device) { return device && device->addresses.size() ? device->addresses[0] : 0; }

uint32_t toolSnmpProfile(Session* session, Device* device) {
  uint32_t profile = device ? device->snmpProfileID : 0xFFFFFFFFu;
  if (profile == 0xFFFFFFFFu && session && session->getStatus() == 2) profile = session->getConfig()->snmpProfileID;
  return profile;
}

string expandToolCommand(Session* session, Device* device, const string& command) {
  string text = command;
  if (session) {
    Ptr<DeviceType> type;
    if (AMirror* types = session->mirrorOf<DeviceType>())
      if (device) type = static_cast<DeviceType*>(types->find(device->typeID));
    if (!type) type = new DeviceType;
    if (TemplateContextSet* variables = session->getVariableContext()) {
      text = expandTemplate(variables->get(TEMPLATE_DEVICE_TYPE), text, type);
      text = expandTemplate(variables->get(TEMPLATE_DEVICE), text, device);
      text = expandTemplate(variables->get(TEMPLATE_ADMIN), text, nullptr);
    }
  }
  return expandEnvironment(text);
}

string maskSecrets(const string& text, const vector<string>& secrets) {
  vector<string> sorted;
  for (uint32_t i = 0; i < secrets.size(); ++i)
    if (secrets[i].size()) sorted.push_back(secrets[i]);
  // Longer secrets first, so that one that holds another is masked whole.
  for (uint32_t i = 1; i < sorted.size(); ++i)
    for (uint32_t j = i; j > 0 && sorted[j - 1].size() < sorted[j].size(); --j) {
      string t = sorted[j];
      sorted[j] = sorted[j - 1];
      sorted[j - 1] = t;
    }
  string out = text;
  for (uint32_t i = 0; i < sorted.size(); ++i) {
    string next;
    const string& secret = sorted[i];
    uint32_t at = 0;
    while (at < out.size()) {
      if (out.size() - at >= secret.size() && memcmp(out.c_str() + at, secret.c_str(), secret.size()) == 0) {
        next += "******";
        at += secret.size();
      } else {
        next += out[at++];
      }
    }
    out = next;
  }
  return out;
}

vector<string> toolCommandSecrets(Session* session, Device* device) {
  vector<string> secrets;
  if (session && session->getLogin()) secrets.push_back(session->getLogin()->password);
  if (device) secrets.push_back(device->pwd);
  return secrets;
}
