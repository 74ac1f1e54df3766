// A small stand-in of the session services the model relies on: a server configuration
// with a clock the test sets, and a session with mirrors the test fills.
#pragma once
#include "model/baseobject.h"
#include "model/session_services.h"

class IEnum;

class ConfigStandIn : public BaseObject, public IServerConfig {
public:
  BaseObject* configObject() override { return this; }
  int64_t serverTime() const override { return now; }
  int64_t serverLocalTime() const override { return now + offset; }
  int64_t toServerLocal(int64_t utc) const override { return utc + offset; }
  int64_t fromServerLocal(int64_t local) const override { return local - offset; }
  bool resolveMACAddressManufacturer() const override { return resolveVendors; }
  uint32_t agentID() const override { return agent; }

  int64_t now = 0;
  int64_t offset = 0;
  bool resolveVendors = false;
  uint32_t agent = 0xFFFFFFFF;
};

class SessionStandIn : public ISessionServices {
public:
  IServerConfig* getConfig() override { return config; }
  IEnum* getMirror(uint32_t listId, bool ordered) override;
  IEnum* getRootList() override { return rootList; }
  IEnum* getDeviceMirror() override { return devices; }

  ConfigStandIn* config = nullptr;
  IEnum* rootList = nullptr;
  IEnum* devices = nullptr;
  // getMirror answers this for the list id mirrorId.
  uint32_t mirrorId = 0xFFFFFFFF;
  IEnum* mirror = nullptr;
  uint32_t mirrorRequests = 0;
};

inline IEnum* SessionStandIn::getMirror(uint32_t listId, bool ordered) {
  ++mirrorRequests;
  return listId == mirrorId ? mirror : nullptr;
}
