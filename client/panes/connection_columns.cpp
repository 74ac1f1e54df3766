/*
 * Builds table cells by pairing a member's offset with a convertor that turns the member into
 * text. Dates, ages, object identifiers and MAC lists become plain or optional columns, whose
 * tooltips are text at most. The other factories go through newTooltipColumn, whose cell first
 * asks a function over the connection for a tooltip window and falls back to text. The session may
 * be null throughout: the convertors then get a null configuration or an empty device list, and
 * the tooltip function is not called.
 */
#include "client/panes/connection_columns.h"
#include "client/panes/address_tooltips.h"
#include "client/tools/snmp/mib_convertors.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/list_convertors.h"
#include "model/session_services.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"

namespace {

// A conditional cell whose tooltip comes from a function over the connection first.
class SessionTooltipCell : public ConditionalFieldCell {
public:
  // The session is kept twice: as the plain pointer used for calls, and as its counted object,
  // which keeps it alive as long as the cell exists.
  SessionTooltipCell(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor,
                     MemberTooltipFunction tooltip, ISessionServices* session)
      : ConditionalFieldCell(offset, convertor, toolTipConvertor, true, nullptr, nullptr), tooltip(tooltip),
        session(session), holder(session ? session->sessionObject() : nullptr) {}
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override {
    // The function gets the address of the row's member, not its text, so it must match the type
    // stored at the offset. A null result means it has nothing to tell, and the text tooltip takes
    // over.
    if (tooltip && session)
      if (IWindow* w = tooltip(field(object), session)) return w;
    return FieldCell::toolTip(parent, dc, object, point, cell);
  }

private:
  MemberTooltipFunction tooltip;
  ISessionServices* session;
  // Never read; it exists for its reference, without which the session pointer above could outlive
  // the session.
  Ptr<IBase> holder;
};

IServerConfig* configOf(ISessionServices* session) { return session ? session->getConfig() : nullptr; }

}  // namespace

TableCell* newTooltipColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor,
                            MemberTooltipFunction tooltip, ISessionServices* session) {
  return new SessionTooltipCell(offset, convertor, toolTipConvertor, tooltip, session);
}

TableCell* newDateColumn(int32_t offset, ISessionServices* session) {
  return newColumn(offset, newDateConvertor(configOf(session), false), nullptr, false);
}
TableCell* newOptionalDateColumn(int32_t offset, ISessionServices* session) {
  return newOptionalColumn(offset, newDateConvertor(configOf(session), false), nullptr, false);
}
TableCell* newAgeColumn(int32_t offset, ISessionServices* session) {
  return newColumn(offset, newAgeConvertor(configOf(session)), nullptr, false);
}
TableCell* newOptionalAgeColumn(int32_t offset, ISessionServices* session) {
  return newOptionalColumn(offset, newAgeConvertor(configOf(session)), nullptr, false);
}
TableCell* newSnmpOidColumn(int32_t offset, IEnum* mib) {
  return newColumn(offset, newSnmpOidConvertor(mib), nullptr, true);
}
TableCell* newIpAddressColumn(int32_t offset, ISessionServices* session) {
  return newTooltipColumn(offset, newIpAddressConvertor(true), nullptr, addressMemberTooltip, session);
}
TableCell* newIpListColumn(int32_t offset, ISessionServices* session) {
  // The list convertor applies the address convertor to each u32 of the vector, while the tooltip
  // function below gets the vector itself.
  IConvertor* list = newListConvertor(newU32ValueType(), newIpAddressConvertor(true), false, false, false);
  return newTooltipColumn(offset, list, nullptr, addressListTooltip, session);
}
TableCell* newIpRangeTooltipColumn(int32_t offset, ISessionServices* session) {
  return newTooltipColumn(offset, newIpRangeConvertor(true, true), nullptr, addressMemberTooltip, session);
}
TableCell* newNetworkAddressColumn(int32_t offset, ISessionServices* session) {
  return newTooltipColumn(offset, newNetworkAddressConvertor(true, true), nullptr, addressMemberTooltip, session);
}
TableCell* newMacAddressColumn(int32_t offset, ISessionServices* session) {
  // Both halves read at offset 0, that is, the same member: once as the address and once as the
  // manufacturer, joined by " - ". This text shows only when macTextTooltip gives no window.
  IConvertor* both = newDoubleFieldConvertor(0, newPhysAddrConvertor(), 0, newManufacturerConvertor(), " - ");
  return newTooltipColumn(offset, newPhysAddrVendorConvertor(configOf(session)), both, macTextTooltip, session);
}
TableCell* newMacManufacturerColumn(int32_t offset, ISessionServices* session) {
  IConvertor* both = newDoubleFieldConvertor(0, newMacAddressConvertor(), 0, newManufacturerBytesConvertor(), " - ");
  return newTooltipColumn(offset, newMacVendorConvertor(session), both, macBytesTooltip, session);
}
TableCell* newMacListColumn(int32_t offset, ISessionServices* session) {
  // The value type sets the step through the bytes: a vector of 18 bytes is shown as three
  // addresses. The tooltip's list must use the same size of 6, or its entries would not match the
  // cell's.
  IConvertor* shown = newListConvertor(newFixedBytesValueType(6), newMacVendorConvertor(session), false, false, false);
  IConvertor* both = newDoubleFieldConvertor(0, newMacAddressConvertor(), 0, newManufacturerBytesConvertor(), " - ");
  IConvertor* tip = newListConvertor(newFixedBytesValueType(6), both, true, false, false);
  return newColumn(offset, shown, tip, true);
}
TableCell* newDeviceRefColumn(int32_t offset, ISessionServices* session) {
  // Without a session or a mirror the empty list stands in, so that the selection convertor is not
  // handed a null.
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  return newTooltipColumn(offset, newSelectionConvertor(devices ? devices : emptyEnum()), nullptr, deviceIdTooltip,
                          session);
}
