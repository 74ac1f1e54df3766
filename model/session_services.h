// What the object model asks of a server connection. The client's session implements
// these; tests use small stand-ins. Nothing here is counted by the model unless a line
// says so.
#pragma once
#include "base/displaytext.h"
#include <cstdint>

class BaseObject;
class IEnum;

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
};
