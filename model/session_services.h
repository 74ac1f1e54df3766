// What the object model asks of a server connection. The client's session implements
// these; tests use small stand-ins. Nothing here is counted by the model unless a line
// says so.
#pragma once
#include "base/displaytext.h"
#include "base/function.h"
#include "base/vector.h"
#include <cstdint>

class BaseObject;
class IBase;
class IEnum;
class TemplateContextSet;
namespace nv {
class message;
}

// The session's server configuration ("Server Configuration", the first object of the
// list [103, 3]) as the convertors and conditions read it. The configuration object is a
// counted BaseObject; holders keep configObject() in a Ptr and call through this interface.
class IServerConfig : public ServerClock {
public:
  // The counted object behind the interface.
  virtual BaseObject* configObject() = 0;
  // The server's current time (seconds since 1970, UTC).
  virtual int64_t serverTime() const = 0;
  // Local time of the server -> UTC.
  virtual int64_t fromServerLocal(int64_t local) const = 0;
  // Whether MAC addresses are shown with their vendor.
  virtual bool resolveMACAddressManufacturer() const = 0;
  // The configuration's "agentID" (0xFFFFFFFF for none).
  virtual uint32_t agentID() const = 0;
};

// The command that asks the server to re-read a device's SNMP data (sendDeviceRefresh).
const uint32_t CMD_DEVICE_REFRESH = 30;

// One server connection.
class ISessionServices {
public:
  virtual ~ISessionServices() {}
  // The server configuration; present once the session is connected.
  virtual IServerConfig* getConfig() = 0;
  // The mirror of the server list with that id (made and loaded on first request).
  virtual IEnum* getMirror(uint32_t listId, bool ordered) = 0;
  // The root list [103, 1]: find(type id) gives the ObjectList of that table.
  virtual IEnum* getRootList() = 0;
  // The connection's Device mirror; never null while the connection exists.
  virtual IEnum* getDeviceMirror() = 0;

  // The services below have defaults that serve nothing, so small stand-ins need not
  // implement them.

  // The counted object behind the services, so that holders can keep it alive (null when
  // there is none).
  virtual IBase* sessionObject() { return nullptr; }
  // The mirror of the list of a type (found by type id in the root list), or null.
  virtual IEnum* getTypeList(uint32_t typeId) { return nullptr; }
  // Sends a request through the connection's messenger: the callback gets the reply, or an
  // ERROR_TIMEOUT error reply after timeoutMs (0: no time-out). The returned handle (count
  // 0) is held until the reply; releasing it withdraws the request. Null when not connected.
  virtual IBase* sendRequest(nv::message& msg, const function<void(nv::message&)>& callback, uint32_t timeoutMs) {
    return nullptr;
  }
  // The text-template variables over the connection's mirrors, built once (null when
  // there are none).
  virtual TemplateContextSet* getVariableContext() { return nullptr; }
  // CMD_DEVICE_REFRESH for a device to a list (the server re-reads the device's SNMP data),
  // when the device is in the Device mirror and has an address; no reply is awaited.
  virtual void sendDeviceRefresh(IEnum* list, uint32_t deviceId) {}
  // An SNMP get of the OID at the address through the device (as agent) with every SNMP
  // profile; the callback gets the answer (raw field 104: a flat message whose string
  // field 5 is the value) or the last error. Handle and null as for sendRequest.
  virtual IBase* snmpGet(uint32_t address, const vector<uint32_t>& oid, uint32_t deviceId,
                         const function<void(nv::message&)>& callback) {
    return nullptr;
  }
};
