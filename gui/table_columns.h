// The column factories of the model types: each pairs a member offset of the row object
// with a convertor and gives the cell of one table column (gui/table_cells.h), which shows
// the convertor's text of the member, sorts by the convertor's order and redraws when the
// convertor's change source fires. Number-like columns are right-aligned, texts left-
// aligned. The columns that need the server connection (dates on the server clock,
// addresses with device tooltips, device references) are client/panes/connection_columns.h.
//
//   table->addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, name)), "Name", 160, true);
//   table->addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(Device, lookup), deviceLookupChoices),
//                    "Lookup", 80, true);
//   table->addColumn(newOptionalCell(hasOffset, newBitrateColumn(rateOffset)), "Rate", 60, true);
//
// Every factory returns a new cell with count 0 and holds what it is given. GUI thread only.
#pragma once
#include "base/enum.h"
#include "gui/core/presence_cells.h"
#include "gui/suffix_cell.h"
#include "gui/table_cells.h"

class BorderPane;
class IEnum;
class InfoView;

// ---- general columns ----

// The member through the convertor, the tooltip text through the tooltip convertor (null:
// the convertor); alignLeft is the cell's alignment.
TableCell* newColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft);
// The same, empty where the convertor finds the value not set.
TableCell* newOptionalColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft);
// A string member (the object's name is one).
TableCell* newStringColumn(int32_t offset);
// A u32 in the base.
TableCell* newUIntColumn(int32_t offset, uint32_t base);
TableCell* newEmailColumn(int32_t offset);
TableCell* newRegexColumn(int32_t offset);
// {u32 first, u32 last}: "a" or "a-b" in the base.
TableCell* newRangeInColumn(int32_t offset, uint32_t base);
// A u32 id shown as the name of the enumeration's item.
TableCell* newSelectionColumn(int32_t offset, IEnum* choices);
TableCell* newTableSelectionColumn(int32_t offset, const MapEntry* table);
TableCell* newNamesSelectionColumn(int32_t offset, const char* const* names);
TableCell* newOptionalSelectionColumn(int32_t offset, IEnum* choices);
// {u32 bits, u32 second}: the names of the set bits.
TableCell* newSetColumn(int32_t offset, IEnum* bitNames);
TableCell* newTableSetColumn(int32_t offset, const MapEntry* table);
TableCell* newNamesSetColumn(int32_t offset, const char* const* names);
// A u32 vector through the element convertor, ", " between the elements.
TableCell* newListColumn(int32_t offset, IConvertor* element);
// A bool: "!" for true, nothing for false.
TableCell* newBangColumn(int32_t offset);
// The marks of the enumeration for each row (the "Flag" column).
TableCell* newFlagColumn(IEnum* enumeration);
// Two cells as one, the separator between their texts.
TableCell* newPairCell(TableCell* first, TableCell* second, const string& separator);

// ---- columns over one convertor each ----

TableCell* newBitrateColumn(int32_t offset);
TableCell* newBitrate64Column(int32_t offset);
TableCell* newYesNoColumn(int32_t offset);
TableCell* newNoYesColumn(int32_t offset);
TableCell* newDnsNameColumn(int32_t offset);
// A signed 32-bit number.
TableCell* newIntColumn(int32_t offset);
TableCell* newU64NumberColumn(int32_t offset);
// A signed 32-bit number over a divisor ("12.34").
TableCell* newFixedPointColumn(int32_t offset, uint32_t divisor);
// {address, mask}.
TableCell* newNetworkColumn(int32_t offset);
// A u32 vector of at least minCount numbers, joined with ",".
TableCell* newNumberListColumn(int32_t offset, uint32_t minCount);
TableCell* newU32ListColumn(int32_t offset);
// A u32 vector of {first, last} pairs.
TableCell* newRangePairListColumn(int32_t offset);
TableCell* newTextListColumn(int32_t offset);
// A u32 in 1/unitsPerSecond seconds.
TableCell* newTimeIntervalColumn(int32_t offset, uint32_t unitsPerSecond);
// A string holding the bytes of a physical address.
TableCell* newPhysAddrColumn(int32_t offset);
// A vector of 6 bytes.
TableCell* newMacAddressColumn2(int32_t offset);
TableCell* newAddressColumn(int32_t offset);
TableCell* newAddressListColumn(int32_t offset);
// {first, last}.
TableCell* newIpRangeColumn(int32_t offset);
// {address, u32 port}.
TableCell* newIpPortColumn(int32_t offset);
// A u32 shown as the name of the enumeration's item with that id, else the number.
TableCell* newNamedNumberColumn(int32_t offset, IEnum* names);
// "id (name)".
TableCell* newNamedIdColumn(int32_t offset, IEnum* names);
// {u32 address, u32 choice}: the address, or the choice's name where the address is 0.
TableCell* newSelectionOrAddressColumn(int32_t offset, IEnum* names);

// ---- optional columns: empty where the convertor finds the value not set ----

TableCell* newOptionalUIntColumn(int32_t offset, uint32_t base);
TableCell* newOptionalTextColumn(int32_t offset);
TableCell* newOptionalBitrateColumn(int32_t offset);
TableCell* newOptionalIntColumn(int32_t offset);
TableCell* newOptionalNetworkColumn(int32_t offset);
TableCell* newOptionalTimeIntervalColumn(int32_t offset);
TableCell* newOptionalU64NumberColumn(int32_t offset);
TableCell* newOptionalAddressColumn(int32_t offset);
TableCell* newOptionalNamedNumberColumn(int32_t offset, IEnum* names);
TableCell* newOptionalFixedPointColumn(int32_t offset, uint32_t divisor);
TableCell* newOptionalMacAddressColumn(int32_t offset);
TableCell* newOptionalIpPortColumn(int32_t offset);

// ---- GUI objects of the same family ----

// A read-only view of an {address, u32 port} value; the second form 11 characters wide.
InfoView* newIpPortInfoView(const string& name, void* value);
InfoView* newIpPortInfoView2(const string& name, void* value);
// The border pane of the column family: newBorderPane (no static edge).
BorderPane* newBorderPane2(IBase* parent, int32_t hgap, int32_t vgap);
