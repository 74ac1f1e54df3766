// The maker and the login of a device window's nested session.
#include "client/windows/nested_session.h"
#include "base/ipv4text.h"
#include "base/ostream.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include "model/types/device.h"

namespace {

NestedSessionFactory& factorySlot() {
  static NestedSessionFactory factory = nullptr;
  return factory;
}

uint16_t& portSlot() {
  static uint16_t port = 0;
  return port;
}

}  // namespace

void setNestedSessionFactory(NestedSessionFactory factory) { factorySlot() = factory; }

NestedSessionFactory nestedSessionFactory() { return factorySlot(); }

Session* newNestedSession(IBase* parent, Ptr<IBase>& content) {
  content = nullptr;
  if (!factorySlot()) {
    cout << "DeviceWindow: no nested session in this program" << endl;
    return nullptr;
  }
  return factorySlot()(parent, content);
}

uint16_t nestedServerPort() { return portSlot() ? portSlot() : (uint16_t)ServerLogin::DEFAULT_PORT; }

void setNestedServerPort(uint16_t port) { portSlot() = port; }

ServerLogin* nestedLogin(Device* device) {
  ServerLogin* login = new ServerLogin;
  login->port = nestedServerPort();
  if (!device) return login;
  login->address = ipToText(device->addresses.empty() ? 0 : device->addresses[0]);
  login->user = device->user;
  // The password the server keeps for the device ("pwd"); the form's "passwordCopy" holds
  // only the placeholder or what the operator typed and has not yet sent.
  login->password = device->pwd;
  return login;
}

bool sameLogin(ServerLogin* a, ServerLogin* b) {
  if (!a || !b) return a == b;
  return a->address == b->address && a->port == b->port && a->user == b->user && a->password == b->password;
}
