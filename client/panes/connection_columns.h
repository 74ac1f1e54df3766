// The column factories that need the server connection: dates in the server's time zone,
// ages on the server clock, addresses and MAC addresses whose tooltips tell the device
// that owns them (client/panes/address_tooltips.h), device references and object identifiers
// named by the MIB. The plain column factories are gui/table_columns.h.
//
//   table->addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(Network, gateway), session), "Gateway", 100, true);
//   table->addColumn(newDateColumn(ZELK_FIELD_OFFSET(Note, time), session), "Time", 120, true);
//
// Every factory returns a new cell with count 0; the cells hold the session (through its
// counted object) and the convertors they are given. GUI thread only.
#pragma once
#include "gui/table_columns.h"

class ISessionServices;

// A tooltip of a row object's member over the connection, or null.
typedef IWindow* (*MemberTooltipFunction)(const void* member, ISessionServices* session);

// A left-aligned cell, empty where the convertor finds the value not set, whose tooltip is
// the function's window when it gives one, else the tooltip convertor's text (the
// convertor's when null) where that differs from the cell or is cut.
TableCell* newTooltipColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor,
                            MemberTooltipFunction tooltip, ISessionServices* session);

// A u32 time (seconds since 1970) in the server's local time.
TableCell* newDateColumn(int32_t offset, ISessionServices* session);
TableCell* newOptionalDateColumn(int32_t offset, ISessionServices* session);
// The time since a u32 time on the server clock, counting up while shown.
TableCell* newAgeColumn(int32_t offset, ISessionServices* session);
TableCell* newOptionalAgeColumn(int32_t offset, ISessionServices* session);
// A u32 vector object identifier with the MIB's names.
TableCell* newSnmpOidColumn(int32_t offset, IEnum* mib);
// A u32 address.
TableCell* newIpAddressColumn(int32_t offset, ISessionServices* session);
// A u32 vector of addresses; the tooltip of the first.
TableCell* newIpListColumn(int32_t offset, ISessionServices* session);
// {first, last}; the tooltip of the first address.
TableCell* newIpRangeTooltipColumn(int32_t offset, ISessionServices* session);
// {address, mask}; the tooltip of the address.
TableCell* newNetworkAddressColumn(int32_t offset, ISessionServices* session);
// A string holding the bytes of a MAC address, with the vendor where the server
// configuration asks for it; the tooltip text "MAC - manufacturer".
TableCell* newMacAddressColumn(int32_t offset, ISessionServices* session);
// A byte vector holding a MAC address, likewise.
TableCell* newMacManufacturerColumn(int32_t offset, ISessionServices* session);
// A byte vector of 6-byte MAC addresses back to back, each as newMacManufacturerColumn
// shows one, ", " between them; the tooltip names each with its vendor.
TableCell* newMacListColumn(int32_t offset, ISessionServices* session);
// A u32 device id shown as the device's name; the tooltip is the device popup.
TableCell* newDeviceRefColumn(int32_t offset, ISessionServices* session);
