/*
 * Boils the statuses of all network maps down to one number and keeps re-reading the
 * configuration's status fields. load() sends a read, and onConfig() takes the answer and arms the
 * timer that calls load() again, so the interval runs from a reply to the next read and timed
 * reads do not overlap. Map changes come in separately through the refresher and lead to
 * recount(). Both paths end in tell(), which fires the shared summary.
 */
#include "client/session/status_monitor.h"
#include "base/event_records.h"
#include "base/log.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/objectinterface.h"
#include "model/types/config.h"
#include "model/types/netmap.h"
#include <cstring>

StatusMonitor::StatusMonitor(Session* s) : session(s), listeners(new Dependee), summary(MAP_STATUS_UNKNOWN) {
  timer = new Timer(0, function<void()>(this, &StatusMonitor::load));
}

StatusMonitor::~StatusMonitor() {
  timer = nullptr;
  currentRequest = nullptr;
  refresher = nullptr;
}

void StatusMonitor::load() {
  timer = nullptr;
  if (!refresher) {
    refresher = new MirrorRefresher;
    if (session->getRootList()) {
      configMirror = session->mirrorOf<Config>();
      mapMirror = session->mirrorOf<NetworkMap>();
    }
    if (mapMirror) refresher->add(mapMirror, EnumCallback([this](uint32_t code, void* object) {
        // A removed map is still in the mirror while its removal is announced.
        recount(code == 2 ? static_cast<BaseObject*>(object) : nullptr);
      }));
    refresher->start([this] { recount(nullptr); });
  }
  ZibMsng* messenger = session->getMessenger();
  BaseObject* config = configMirror ? configMirror->next(nullptr) : nullptr;
  // No request is sent on this path, so no reply would restart the cycle; the timer has to do it.
  if (!messenger || !config) {
    // Nothing to read yet (not connected, or no configuration): try again later.
    timer = new Timer(READ_INTERVAL_MS, function<void()>(this, &StatusMonitor::load));
    return;
  }
  nv::message m;
  m.setU32(nv::SYS_CMD, nv::CMD_GETOBJ);
  m.setU32Array(nv::SYS_TO, configMirror->getPath());
  m.setU32(nv::STD_ID, config->getId());
  m.setU32(nv::STD_FILTER, MASK_STATUS);
  currentRequest = messenger->send(m, PendingRequest::Callback(this, &StatusMonitor::onConfig), 0);
}

void StatusMonitor::onConfig(nv::message& reply) {
  // A listener told below may let go of the monitor, yet the timer is still set afterwards; the
  // extra reference keeps the members valid until then.
  Ptr<StatusMonitor> hold(this);
  currentRequest = nullptr;
  if (configMirror) {
    if (BaseObject* config = configMirror->next(nullptr)) config->getFields(reply, MASK_STATUS);
  }
  tell();
  timer = new Timer(READ_INTERVAL_MS, function<void()>(this, &StatusMonitor::load));
}

uint32_t StatusMonitor::summarize(uint32_t up, uint32_t partiallyDown, uint32_t down, uint32_t acked) {
  // The order of the tests is the ranking: 40 maps up and 1 partially down give partially down.
  if (down) return MAP_STATUS_DOWN;
  if (partiallyDown) return MAP_STATUS_PARTIALLY_DOWN;
  if (acked) return MAP_STATUS_ACKED;
  if (up) return MAP_STATUS_UP;
  return MAP_STATUS_UNKNOWN;
}

void StatusMonitor::recount(BaseObject* leaving) {
  uint32_t counts[5] = {0, 0, 0, 0, 0};
  if (mapMirror) {
    for (BaseObject* map = mapMirror->next(nullptr); map; map = mapMirror->next(map)) {
      // With two maps up and a third, down, being removed, skipping the third gives up at once
      // instead of down.
      if (map == leaving) continue;
      ObjectProperty* status = map->getInterface()->findProperty("status");
      if (!status || status->size != sizeof(uint32_t)) continue;
      uint32_t value;
      memcpy(&value, status->member(map), sizeof(value));
      // The value indexes the array, so a status of 5 or more is left out of the count.
      if (value < 5) ++counts[value];
    }
  }
  uint32_t now = summarize(counts[MAP_STATUS_UP], counts[MAP_STATUS_PARTIALLY_DOWN], counts[MAP_STATUS_DOWN],
                           counts[MAP_STATUS_ACKED]);
  if (now == summary) return;
  summary = now;
  tell();
}

void StatusMonitor::tell() {
  // recount() holds no reference to the monitor, so a listener may destroy it during the call; the
  // local reference keeps the listener list alive until fire() returns, and no member is used
  // after that.
  Ptr<Dependee> hold(listeners);
  CodeEvent event(summary);
  hold->fire(&event);
}

StatusMonitor* newStatusMonitor(Session* session) { return new StatusMonitor(session); }
