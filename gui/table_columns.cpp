/*
 * Builds the cells of table columns by choosing a convertor and an alignment for a kind of member
 * and wrapping them in a cell at a byte offset. A named factory usually goes through plain or
 * optional, which create a FieldCell or a ConditionalFieldCell; the second asks the convertor's
 * isSet and stays empty for unset values. The field reaches the convertor as an untyped pointer,
 * so the caller must pick the factory that matches the member's real layout. The variants taking a
 * table or a name array first turn it into an enumeration, then use the enumeration's factory.
 * Nothing is cached here: each call makes a new cell.
 */
#include "gui/table_columns.h"
#include "gui/layout.h"
#include "gui/textviews.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/list_convertors.h"
#include "model/mapper_convertors.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"
#include <climits>

namespace {
// The alignments of the cells: texts to the left, numbers to the right.
const bool TEXT = true;
// Both constants are values for the alignLeft parameter, hence true for texts and false for
// numbers.
const bool NUMBER = false;

// Uses the short constructor, so there is neither a tooltip convertor nor a tooltip function: a
// tip appears only when the text is wider than its cell.
TableCell* plain(int32_t offset, IConvertor* convertor, bool alignLeft) {
  return new FieldCell(offset, convertor, alignLeft);
}
// The convertor given here does two jobs: it formats the value and its isSet decides whether
// anything is shown. Changing its arguments can therefore change which rows look empty.
TableCell* optional(int32_t offset, IConvertor* convertor, bool alignLeft) {
  return new ConditionalFieldCell(offset, convertor, alignLeft);
}
IConvertor* signedNumbers() { return newIntegerInRangeConvertor(INT32_MIN, INT32_MAX, INT32_MAX); }
// The value type describes the elements stored in the vector and the convertor reads one of them,
// so the two must agree: u32 with a number or address convertor, u32 pair with a range convertor.
IConvertor* listOf(IValueType* elements, IConvertor* element) {
  return newListConvertor(elements, element, false, false, false);
}
}  // namespace

// ---- general columns ---------------------------------------------------------------------------

TableCell* newColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft) {
  // A null toolTipConvertor is allowed and makes the cell use the main convertor for the tooltip,
  // which is then the same cell that plain builds.
  return new FieldCell(offset, convertor, toolTipConvertor, alignLeft, nullptr, nullptr);
}
// Both the text and the tooltip text depend on isSet of the main convertor; the tooltip convertor
// is not asked whether the value is set.
TableCell* newOptionalColumn(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft) {
  return new ConditionalFieldCell(offset, convertor, toolTipConvertor, alignLeft, nullptr, nullptr);
}
TableCell* newStringColumn(int32_t offset) { return plain(offset, newTextConvertor(0, 0xFFFFFFFFu), TEXT); }
TableCell* newUIntColumn(int32_t offset, uint32_t base) {
  return plain(offset, newIntegerConvertor(base, 0, 0xFFFFFFFFu, 0xFFFFFFFFu), NUMBER);
}
TableCell* newEmailColumn(int32_t offset) { return newColumn(offset, newEmailConvertor(), nullptr, TEXT); }
TableCell* newRegexColumn(int32_t offset) { return newColumn(offset, newRegexConvertor(), nullptr, TEXT); }
TableCell* newRangeInColumn(int32_t offset, uint32_t base) {
  return plain(offset, newRangeInConvertor(base, 0, 0xFFFFFFFFu), NUMBER);
}
TableCell* newSelectionColumn(int32_t offset, IEnum* choices) {
  return plain(offset, newSelectionConvertor(choices), TEXT);
}
// The table is wrapped as an enumeration, so a change to newSelectionColumn also reaches this
// column and the one built from names.
TableCell* newTableSelectionColumn(int32_t offset, const MapEntry* table) {
  return newSelectionColumn(offset, getArrayEnum(table));
}
TableCell* newNamesSelectionColumn(int32_t offset, const char* const* names) {
  return newSelectionColumn(offset, getNamesEnum(names));
}
TableCell* newOptionalSelectionColumn(int32_t offset, IEnum* choices) {
  return optional(offset, newSelectionConvertor(choices), TEXT);
}
TableCell* newSetColumn(int32_t offset, IEnum* bitNames) { return plain(offset, newSetConvertor(bitNames), TEXT); }
// Follows the same route as the selection columns, but ends in newSetColumn, where the member
// holds bits instead of a single id.
TableCell* newTableSetColumn(int32_t offset, const MapEntry* table) { return newSetColumn(offset, getArrayEnum(table)); }
TableCell* newNamesSetColumn(int32_t offset, const char* const* names) {
  return newSetColumn(offset, getNamesEnum(names));
}
// The element type is fixed to u32, so the given convertor must read a 4-byte value; vectors of
// pairs need newRangePairListColumn.
TableCell* newListColumn(int32_t offset, IConvertor* element) {
  return plain(offset, listOf(newU32ValueType(), element), TEXT);
}
TableCell* newBangColumn(int32_t offset) { return plain(offset, newMarkConvertor(), TEXT); }
// Takes no offset because the enumeration derives the marks from the whole row object.
TableCell* newFlagColumn(IEnum* enumeration) { return new FlagsCell(enumeration); }
// The cells may be of any kind, including another pair. The result reports the first cell's field
// offset and sorts by the first cell, then the second.
TableCell* newPairCell(TableCell* first, TableCell* second, const string& separator) {
  return new PairCell(first, second, separator);
}

// ---- columns over one convertor each -----------------------------------------------------------

TableCell* newBitrateColumn(int32_t offset) { return plain(offset, newBitrateConvertor(), NUMBER); }
TableCell* newBitrate64Column(int32_t offset) { return plain(offset, newBitrate64Convertor(), NUMBER); }
TableCell* newYesNoColumn(int32_t offset) { return plain(offset, newBoolConvertor("yes", "no"), TEXT); }
// Passes the two words in the opposite order to newYesNoColumn, so the same member value reads the
// other way round.
TableCell* newNoYesColumn(int32_t offset) { return plain(offset, newBoolConvertor("no", "yes"), TEXT); }
TableCell* newDnsNameColumn(int32_t offset) { return newColumn(offset, newDnsNameConvertor(), nullptr, TEXT); }
TableCell* newIntColumn(int32_t offset) { return plain(offset, signedNumbers(), NUMBER); }
TableCell* newU64NumberColumn(int32_t offset) { return plain(offset, newU64NumberConvertor(), NUMBER); }
// The member stays an integer and the divisor only scales its display: 1234 with a divisor of 100
// reads 12.34.
TableCell* newFixedPointColumn(int32_t offset, uint32_t divisor) {
  return plain(offset, newFixedPointConvertor(divisor), NUMBER);
}
TableCell* newNetworkColumn(int32_t offset) { return plain(offset, newNetworkAddressConvertor(true, true), TEXT); }
TableCell* newNumberListColumn(int32_t offset, uint32_t minCount) {
  return plain(offset, newUnsignedNumberListConvertor(minCount, 0xFFFFFFFFu, 10, 0, 0xFFFFFFFFu), TEXT);
}
TableCell* newU32ListColumn(int32_t offset) {
  return plain(offset, listOf(newU32ValueType(), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0)), TEXT);
}
// Each element is two u32 values, so the pair value type is needed here; with the plain u32 type
// the list would step through halves of a range.
TableCell* newRangePairListColumn(int32_t offset) {
  return plain(offset, listOf(newU32PairValueType(), newRangeInConvertor(10, 0, 0xFFFFFFFFu)), TEXT);
}
TableCell* newTextListColumn(int32_t offset) { return plain(offset, newTextListConvertor(), TEXT); }
TableCell* newTimeIntervalColumn(int32_t offset, uint32_t unitsPerSecond) {
  return plain(offset, newTimeIntervalConvertor(0, 0xFFFFFFFFu, unitsPerSecond), NUMBER);
}
TableCell* newPhysAddrColumn(int32_t offset) { return newColumn(offset, newPhysAddrConvertor(), nullptr, TEXT); }
TableCell* newMacAddressColumn2(int32_t offset) { return plain(offset, newMacAddressConvertor(), TEXT); }
TableCell* newAddressColumn(int32_t offset) { return plain(offset, newIpAddressConvertor(true), TEXT); }
TableCell* newAddressListColumn(int32_t offset) {
  return plain(offset, listOf(newU32ValueType(), newIpAddressConvertor(true)), TEXT);
}
TableCell* newIpRangeColumn(int32_t offset) { return plain(offset, newIpRangeConvertor(true, true), TEXT); }
TableCell* newIpPortColumn(int32_t offset) { return plain(offset, newIpPortConvertor(), TEXT); }
// Left-aligned although the member is a number, since the cell usually holds a name.
TableCell* newNamedNumberColumn(int32_t offset, IEnum* names) {
  return plain(offset, newNamedNumberConvertor(names, 10, 0, 0xFFFFFFFFu), TEXT);
}
TableCell* newNamedIdColumn(int32_t offset, IEnum* names) { return plain(offset, newNamedIdConvertor(names), TEXT); }
TableCell* newSelectionOrAddressColumn(int32_t offset, IEnum* names) {
  // The numbers 0 and 4 are byte offsets inside the member: with the member at 24, the address is
  // read at 24 and the choice at 28. The two fields must stay adjacent and in this order.
  return plain(offset, newOrConvertor(0, newIpAddressConvertor(true), 4, newSelectionConvertor(names)), TEXT);
}

// ---- optional columns --------------------------------------------------------------------------

TableCell* newOptionalUIntColumn(int32_t offset, uint32_t base) {
  // The last argument is 0 here but 0xFFFFFFFF in newUIntColumn, so the two convertors are not
  // interchangeable.
  return optional(offset, newIntegerConvertor(base, 0, 0xFFFFFFFFu, 0), NUMBER);
}
TableCell* newOptionalTextColumn(int32_t offset) { return optional(offset, newTextConvertor(0, 0xFFFFFFFFu), TEXT); }
TableCell* newOptionalBitrateColumn(int32_t offset) { return optional(offset, newBitrateConvertor(), TEXT); }
TableCell* newOptionalIntColumn(int32_t offset) { return optional(offset, signedNumbers(), NUMBER); }
// Gives the network convertor the same flags as newNetworkColumn, so a set value reads alike in
// both columns.
TableCell* newOptionalNetworkColumn(int32_t offset) {
  return optional(offset, newNetworkAddressConvertor(true, true), TEXT);
}
// The unit is fixed at 1 per second, so the member must hold whole seconds; only the plain column
// takes other units.
TableCell* newOptionalTimeIntervalColumn(int32_t offset) {
  return optional(offset, newTimeIntervalConvertor(0, 0xFFFFFFFFu, 1), NUMBER);
}
TableCell* newOptionalU64NumberColumn(int32_t offset) { return optional(offset, newU64NumberConvertor(), NUMBER); }
TableCell* newOptionalAddressColumn(int32_t offset) { return optional(offset, newIpAddressConvertor(true), TEXT); }
TableCell* newOptionalNamedNumberColumn(int32_t offset, IEnum* names) {
  return optional(offset, newNamedNumberConvertor(names, 10, 0, 0xFFFFFFFFu), TEXT);
}
TableCell* newOptionalFixedPointColumn(int32_t offset, uint32_t divisor) {
  return optional(offset, newFixedPointConvertor(divisor), NUMBER);
}
TableCell* newOptionalMacAddressColumn(int32_t offset) { return optional(offset, newMacAddressConvertor(), TEXT); }
TableCell* newOptionalIpPortColumn(int32_t offset) { return optional(offset, newIpPortConvertor(), TEXT); }

// ---- GUI objects of the same family --------------------------------------------------------------

InfoView* newIpPortInfoView(const string& name, void* value) { return new InfoView(name, value, newIpPortConvertor()); }
InfoView* newIpPortInfoView2(const string& name, void* value) {
  return new InfoView(name, value, newIpPortConvertor(), 11, 0);
}
BorderPane* newBorderPane2(IBase* parent, int32_t hgap, int32_t vgap) { return newBorderPane(parent, hgap, vgap); }
