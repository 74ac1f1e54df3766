// The cells of the outages list.
#include "client/panes/services/outage_cells.h"
#include "client/panes/connection_columns.h"
#include "client/panes/rows/outage_texts.h"
#include "common/dbobjs.h"
#include "gui/table_columns.h"
#include "model/enum.h"
#include "model/session_services.h"
#include "model/types/service.h"

namespace {

// Computes the two outage cells that need more than one field of the row. The duration cell hands
// the drawing to one of two inner cells, an interval or a running age, and sorts by a number of
// seconds it works out itself. The service cell follows the row's service id to the service and
// from there to its probe's name. Both take their rows to be OutageDBObject without checking the
// type.
const OutageDBObject& rowOf(BaseObject* object) { return *static_cast<OutageDBObject*>(object); }

class OutageDurationCell : public TextCell {
public:
  explicit OutageDurationCell(ISessionServices* session)
      : TextCell(false), clock(session ? session->getConfig() : nullptr),
        duration(newTimeIntervalColumn(ZELK_FIELD_OFFSET(OutageDBObject, value), 1)),
        age(newAgeColumn(ZELK_FIELD_OFFSET(OutageDBObject, time), session)) {
    // The clock is a raw pointer, so this reference has to last as long as the cell uses it.
    if (clock) configHold = clock->configObject();
  }
  string text(BaseObject* object) override {
    if (!object) return string();
    // The same test that outageDuration makes, so the text drawn and the value sorted by come from
    // the same source.
    return outageHasDuration(rowOf(object).value) ? duration->text(object) : age->text(object);
  }
  bool less(BaseObject* a, BaseObject* b) override { return seconds(a) < seconds(b); }
  // Gives the same number that less compares, so both ways of sorting agree.
  bool sortKey(BaseObject* object, uint64_t& key) override {
    key = seconds(object);
    return true;
  }
  // The ages count up: the age cell's source tells when to draw again.
  EventSource* changeSource() override { return age->changeSource(); }
  int32_t fieldOffset() override { return ZELK_FIELD_OFFSET(OutageDBObject, value); }

private:
  uint64_t seconds(BaseObject* object) {
    if (!object) return 0;
    // Without a clock the row's own start serves as "now": a running outage then counts as 0
    // seconds, while a written duration is still returned unchanged.
    return outageDuration(rowOf(object), clock ? clock->serverTime() : rowOf(object).time);
  }

  // The server's clock (the configuration object, held).
  IServerConfig* clock;
  Ptr<BaseObject> configHold;
  Ptr<TableCell> duration;
  Ptr<TableCell> age;
};

class OutageServiceCell : public TextCell {
public:
  OutageServiceCell(IEnum* services, IEnum* probes) : TextCell(true), services(services), probes(probes) {}
  string text(BaseObject* object) override {
    if (!object || !services || !probes) return string();
    BaseObject* service = services->find(rowOf(object).serviceId);
    // A service that is not in the list leaves the cell empty; the cast below relies on the list
    // holding Service objects.
    if (!service) return string();
    return IEnum::nameOf(probes, static_cast<Service*>(service)->probeID);
  }
  bool less(BaseObject* a, BaseObject* b) override { return text(a).compare(text(b)) < 0; }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return ZELK_FIELD_OFFSET(OutageDBObject, serviceId); }

private:
  Ptr<IEnum> services;
  Ptr<IEnum> probes;
};

}  // namespace

TableCell* newOutageDurationCell(ISessionServices* session) { return new OutageDurationCell(session); }

TableCell* newOutageServiceCell(IEnum* services, IEnum* probes) { return new OutageServiceCell(services, probes); }
