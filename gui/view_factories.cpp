/*
 * Builds the views of property forms by pairing a view class with the convertor that fits the kind
 * of value. The value pointer is handed to the view unchanged, so the memory behind it has to stay
 * in place while the view is in use. Where it is a void pointer the compiler cannot check it, and
 * the caller must supply the type that the convertor works on. Lists go through a MultiView, which
 * gets an element function and a context object; the context must be of the type that this
 * function casts it to. Nothing is cached: calls create new views, and most also create a new
 * convertor.
 */
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/choice_convertors.h"
#include "model/list_convertors.h"
#include "model/mapper_convertors.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include <climits>

namespace {

// The largest 32-bit number, used as a limit that no 32-bit length can exceed.
const uint32_t ANY_LENGTH = 0xFFFFFFFFu;
// No upper limit of a number.
const uint32_t NO_MAXIMUM = 0xFFFFFFFFu;

// The lower limit of 0 admits empty text too. Each call makes a new convertor, so views do not
// share one.
IConvertor* anyText() { return newTextConvertor(0, ANY_LENGTH); }

}  // namespace

// --- values edited as text

EditView* newEditView(const string& name, void* value, IConvertor* convertor, uint32_t width, uint32_t lines,
                      bool plainEnter, Font* font) {
  // The fixed 0 is in the place where newPasswordView passes '*', so text from this factory is not
  // masked.
  return new EditView(name, value, convertor, width, lines, 0, plainEnter, font);
}

EditView* newNumberView(const string& name, uint32_t* value, uint32_t base, uint32_t minimum, uint32_t maximum) {
  // The lower limit goes in twice, as the limit and as the final argument. A view for 1 to 4094 in
  // base 10 calls newIntegerConvertor(10, 1, 4094, 1).
  return new EditView(name, value, newIntegerConvertor(base, minimum, maximum, minimum));
}

EditView* newIntegerInRangeView(const string& name, int32_t* value, int32_t minimum, int32_t maximum) {
  // The final argument is the one that newIntegerInRangeMultiView calls def; here the lower limit
  // fills it.
  return new EditView(name, value, newIntegerInRangeConvertor(minimum, maximum, minimum));
}

EditView* newU64View(const string& name, uint64_t* value) {
  // No limits are passed, unlike for the 32-bit numbers: the value may use the full 64 bits.
  return new EditView(name, value, newU64NumberConvertor());
}

EditView* newTextView(const string& name, string* value, uint32_t minimumLength, uint32_t maximumLength) {
  return new EditView(name, value, newTextConvertor(minimumLength, maximumLength));
}

EditView* newPasswordView(const string& name, string* value) {
  // Width 0 and one line are spelled out only to reach the mask character behind them. The text
  // may have any length, including none.
  return new EditView(name, value, anyText(), 0, 1, '*');
}

EditView* newEscapedTextView(const string& name, string* value) {
  return new EditView(name, value, newEscapedTextConvertor());
}

EditView* newRegexpView(const string& name, string* value) { return new EditView(name, value, newRegexConvertor()); }

EditView* newDnsNameView(const string& name, string* value) {
  return new EditView(name, value, newDnsNameConvertor());
}

EditView* newEmailView(const string& name, string* value) { return new EditView(name, value, newEmailConvertor()); }

EditView* newNetworkView(const string& name, void* value, bool allowZero, bool networkOnly) {
  // The two flags are easily swapped, as both are bool: allowZero comes first, networkOnly second,
  // here and in newAddressRangeView.
  return new EditView(name, value, newNetworkAddressConvertor(allowZero, networkOnly));
}

EditView* newAddressRangeView(const string& name, void* value, bool allowZero, bool networkOnly) {
  return new EditView(name, value, newIpRangeConvertor(allowZero, networkOnly), 10);
}

EditView* newMacView(const string& name, void* value) {
  return new EditView(name, value, newMacAddressConvertor(), 8);
}

EditView* newIntervalView(const string& name, void* value, uint32_t def, uint32_t minimum, uint32_t maximum) {
  // The order changes on the way: this factory takes def before the limits, the convertor wants it
  // after them. A call with def 30, minimum 1 and maximum 3600 becomes newTimeIntervalConvertor(1,
  // 3600, 30).
  return new EditView(name, value, newTimeIntervalConvertor(minimum, maximum, def));
}

EditView* newRangeInView(const string& name, void* value, uint32_t base, uint32_t minimum, uint32_t maximum) {
  return new EditView(name, value, newRangeInConvertor(base, minimum, maximum));
}

EditView* newIntervalInRangeView(const string& name, void* value, uint32_t minimum, uint32_t maximum) {
  // Uses the same convertor as newIntervalView, but def is always 1 and does not follow the
  // minimum.
  return new EditView(name, value, newTimeIntervalConvertor(minimum, maximum, 1));
}

EditView* newNumberListView(const string& name, vector<int32_t>* value, uint32_t minimumCount, uint32_t maximumCount,
                            uint32_t base, int32_t minimum, int32_t maximum, uint32_t width) {
  // The first two numbers limit how many entries the list may have, the last two limit the single
  // entry, with the base between them. The four share integer types, so a mix-up compiles.
  return new EditView(name, value, newNumberListConvertor(minimumCount, maximumCount, base, minimum, maximum), width);
}

EditView* newUnsignedListView(const string& name, vector<uint32_t>* value, uint32_t minimumCount,
                              uint32_t maximumCount, uint32_t base, uint32_t minimum, uint32_t maximum,
                              uint32_t width) {
  // The unsigned counterpart of newNumberListView. It needs its own convertor because limits above
  // INT_MAX do not fit the signed one.
  return new EditView(name, value,
                      newUnsignedNumberListConvertor(minimumCount, maximumCount, base, minimum, maximum), width);
}

EditView* newNetmaskView(const string& name, void* value) {
  // Passes false where newNetmaskInfoView passes true, so the editable and the shown netmask do
  // not use the same convertor setting.
  return new EditView(name, value, newNetmaskConvertor(false));
}

TextAreaView* newTextAreaView(const string& name, string* value) { return new TextAreaView(name, value); }

EditView* newAddressView(const string& name, uint32_t* value, bool allowZero) {
  // Creates an AddressView but returns it as an EditView, so callers see only the common
  // interface.
  return new AddressView(name, value, newIpAddressConvertor(allowZero));
}

// The element function that newEditMultiView gives to its MultiView: it makes the editor for one
// cell of the list. The third parameter is the list's context and must really be an IConvertor,
// because static_cast does not check it at run time.
View* newLineEditElement(const string& name, void* cell, IBase* convertor) {
  return new EditView(name, cell, static_cast<IConvertor*>(convertor));
}

// --- optional values

CheckedEditView* newCheckedEditView(const string& name, void* value, IConvertor* convertor, uint32_t width) {
  return new CheckedEditView(name, value, convertor, width);
}

CheckedEditView* newCheckedNumberView(const string& name, uint32_t* value, uint32_t base, uint32_t minimum,
                                      uint32_t maximum) {
  // Same convertor and arguments as newNumberView, so the optional number follows the same limits;
  // only the view class around it differs.
  return new CheckedEditView(name, value, newIntegerConvertor(base, minimum, maximum, minimum));
}

CheckedEditView* newCheckedU64View(const string& name, uint64_t* value) {
  return new CheckedEditView(name, value, newU64NumberConvertor());
}

CheckedEditView* newCheckedAddressView(const string& name, uint32_t* value, bool allowZero) {
  // Unlike newAddressView this makes a CheckedEditView, not an AddressView, around the same
  // address convertor.
  return new CheckedEditView(name, value, newIpAddressConvertor(allowZero));
}

CheckedEditView* newCheckedTextView(const string& name, string* value, uint32_t minimumLength,
                                    uint32_t maximumLength) {
  return new CheckedEditView(name, value, newTextConvertor(minimumLength, maximumLength));
}

CheckedEditView* newCheckedIntegerInRangeView(const string& name, int32_t* value, int32_t minimum, int32_t maximum) {
  // The lower limit again doubles as def, as in newIntegerInRangeView.
  return new CheckedEditView(name, value, newIntegerInRangeConvertor(minimum, maximum, minimum));
}

CheckedEditView* newCheckedRangeInView(const string& name, void* value, uint32_t base, uint32_t minimum,
                                       uint32_t maximum) {
  return new CheckedEditView(name, value, newRangeInConvertor(base, minimum, maximum));
}

CheckedEditView* newCheckedIntervalView(const string& name, void* value, uint32_t minimum, uint32_t maximum) {
  // def is fixed at 1, matching newIntervalInRangeView.
  return new CheckedEditView(name, value, newTimeIntervalConvertor(minimum, maximum, 1));
}

CheckedEditView* newCheckedNetmaskView(const string& name, void* value) {
  return new CheckedEditView(name, value, newNetmaskConvertor(false));
}

CheckedEditView* newCheckedMacView(const string& name, void* value) {
  // Leaves the width at its default, while newMacView asks for 8.
  return new CheckedEditView(name, value, newMacAddressConvertor());
}

CheckedEditView* newCheckedUnsignedListView(const string& name, vector<uint32_t>* value, uint32_t minimumCount,
                                            uint32_t maximumCount, uint32_t base, uint32_t minimum,
                                            uint32_t maximum) {
  return new CheckedEditView(name, value,
                             newUnsignedNumberListConvertor(minimumCount, maximumCount, base, minimum, maximum));
}

// --- combo boxes

ComboEditView* newComboEditView(const string& name, void* value, IConvertor* convertor, IEnum* choices) {
  // The final false is the sorted flag, so the choices are not sorted by the view. In this group
  // only newNamedNumberView lets the caller decide.
  return new ComboEditView(name, value, convertor, choices, false);
}

ComboEditView* newComboTextView(const string& name, string* value, IEnum* choices) {
  // With anyText the entry is not limited to the choices; they only offer suggestions for a free
  // text.
  return new ComboEditView(name, value, anyText(), choices, false);
}

ComboEditView* newNamedNumberView(const string& name, uint32_t* value, IEnum* names, uint32_t base, uint32_t minimum,
                                  uint32_t maximum, bool sorted) {
  // The same names serve twice: the convertor translates between name and number with them, and
  // the combo box lists them. Passing two different enumerations would offer names that the
  // convertor does not know.
  return new ComboEditView(name, value, newNamedNumberConvertor(names, base, minimum, maximum), names, sorted);
}

ComboEditView* newMacComboView(const string& name, void* value, IEnum* choices) {
  return new ComboEditView(name, value, newMacAddressConvertor(), choices, false);
}

ComboEditView* newAddressOrNameView(const string& name, uint32_t* value, IEnum* items) {
  // Joins two convertors, the address first and then the selection from items. The items also fill
  // the combo box, so a listed name is one that the selection convertor can look up. A zero
  // address is not allowed as an address here.
  IConvertor* convertor = newOrConvertor(0, newIpAddressConvertor(false), 4, newSelectionConvertor(items));
  return new ComboEditView(name, value, convertor, items, false);
}

// --- values only shown

InfoView* newInfoView(const string& name, void* value, IConvertor* convertor, uint32_t width, uint32_t lines) {
  return new InfoView(name, value, convertor, width, lines);
}

InfoView* newObjectNameView(const string& name, uint32_t* value, IEnum* items) {
  // The value is the number of an object, and the text comes from the selection convertor over
  // items, so what is shown depends on that enumeration.
  return new InfoView(name, value, newSelectionConvertor(items));
}

InfoView* newNumberInfoView(const string& name, uint32_t* value, uint32_t base) {
  // The limits span the whole range of uint32_t, so a stored number is not rejected for its size
  // when it is only shown.
  return new InfoView(name, value, newIntegerConvertor(base, 0, NO_MAXIMUM, 0));
}

InfoView* newSignedInfoView(const string& name, int32_t* value) {
  // INT_MIN to INT_MAX covers every int32_t. The lower limit is also the final argument, as in
  // newIntegerInRangeView.
  return new InfoView(name, value, newIntegerInRangeConvertor(INT_MIN, INT_MAX, INT_MIN));
}

InfoView* newU64InfoView(const string& name, uint64_t* value) {
  return new InfoView(name, value, newU64NumberConvertor());
}

InfoView* newTextInfoView(const string& name, string* value) { return new InfoView(name, value, anyText()); }

InfoView* newNetworkInfoView(const string& name, void* value) {
  // Both flags are fixed at true, where newNetworkView leaves them to the caller.
  return new InfoView(name, value, newNetworkAddressConvertor(true, true));
}

InfoView* newIpInfoView(const string& name, uint32_t* value) {
  // allowZero is true, so an address of zero counts as a value to show. newAddressInfoView passes
  // false and uses an OptionalInfoView instead; choose between them by what zero means for the
  // field.
  return new InfoView(name, value, newIpAddressConvertor(true), 8);
}

// Takes a different convertor from newMacAddressInfoView below, so the two are not interchangeable
// for the same value.
InfoView* newMacInfoView(const string& name, void* value) { return new InfoView(name, value, newPhysAddrConvertor()); }

InfoView* newMacAddressInfoView(const string& name, void* value) {
  return new InfoView(name, value, newMacAddressConvertor());
}

InfoView* newFixedPointInfoView(const string& name, void* value, uint32_t divisor) {
  // The divisor goes to the convertor as it is; a divisor of 10 is meant for values kept in
  // tenths, such as 125 for 12.5.
  return new InfoView(name, value, newFixedPointConvertor(divisor));
}

InfoView* newTimeticksInfoView(const string& name, void* value) {
  return new InfoView(name, value, newTimeticksConvertor());
}

InfoView* newIntervalInfoView(const string& name, void* value, uint32_t def) {
  // The limits are as wide as the type allows, so only def remains for the caller to choose.
  return new InfoView(name, value, newTimeIntervalConvertor(0, NO_MAXIMUM, def), 11);
}

InfoView* newDateInfoView(const string& name, void* value, IServerConfig* config) {
  return new InfoView(name, value, newDateConvertor(config, false), 11);
}

InfoView* newAgeInfoView(const string& name, void* value, IServerConfig* config) {
  return new InfoView(name, value, newAgeConvertor(config), 11);
}

// The read-only partner of newLineEditElement, given to the MultiView by newReadOnlyMultiView. It
// has the same rule for its third parameter: it must be an IConvertor.
View* newInfoElement(const string& name, void* cell, IBase* convertor) {
  return new InfoView(name, cell, static_cast<IConvertor*>(convertor));
}

InfoView* newMultiLineTextInfoView(const string& name, string* value, uint32_t width, uint32_t lines) {
  return new InfoView(name, value, anyText(), width, lines);
}

InfoView* newNamedNumberInfoView(const string& name, uint32_t* value, IEnum* names) {
  // Base 10 and the full range are fixed, so a number without a name is still within the limits of
  // the convertor.
  return new InfoView(name, value, newNamedNumberConvertor(names, 10, 0, NO_MAXIMUM));
}

InfoView* newSetInfoView(const string& name, uint32_t* value, IEnum* bitNames) {
  return new InfoView(name, value, newSetConvertor(bitNames));
}

InfoView* newRangeInInfoView(const string& name, void* value, uint32_t base) {
  return new InfoView(name, value, newRangeInConvertor(base, 0, NO_MAXIMUM));
}

InfoView* newBitrateInfoView(const string& name, void* value) {
  return new InfoView(name, value, newBitrateConvertor());
}

InfoView* newNetmaskInfoView(const string& name, void* value) {
  // The true is the difference from newNetmaskView and newCheckedNetmaskView, which pass false.
  return new InfoView(name, value, newNetmaskConvertor(true));
}

InfoView* newTextListInfoView(const string& name, void* value) {
  return new InfoView(name, value, newTextListConvertor());
}

InfoView* newNumberListInfoView(const string& name, vector<int32_t>* value, uint32_t base, uint32_t width) {
  // A list that is only shown gets no restrictions: from 0 entries up to NO_MAXIMUM, each anywhere
  // from INT_MIN to INT_MAX.
  return new InfoView(name, value, newNumberListConvertor(0, NO_MAXIMUM, base, INT_MIN, INT_MAX), width);
}

InfoView* newUnsignedListInfoView(const string& name, vector<uint32_t>* value, uint32_t base, uint32_t width) {
  return new InfoView(name, value, newUnsignedNumberListConvertor(0, NO_MAXIMUM, base, 0, NO_MAXIMUM), width);
}

InfoView* newPairInfoView(const string& name, void* value, uint32_t offset1, IConvertor* first, uint32_t offset2,
                          IConvertor* second, const char* separator) {
  // Each offset belongs to the convertor that follows it and counts in the record that value
  // points to, so two fields of one object can share a row.
  return new InfoView(name, value, newDoubleFieldConvertor(offset1, first, offset2, second, separator));
}

InfoView* newTripleInfoView(const string& name, void* value, uint32_t offset1, IConvertor* first, uint32_t offset2,
                            IConvertor* second, uint32_t offset3, IConvertor* third, const char* separator) {
  // The first two joined, then the third after the same separator.
  IConvertor* pair = newDoubleFieldConvertor(offset1, first, offset2, second, separator);
  // The pair sits at offset 0 because offset1 and offset2 already count from the start of the
  // record. With offsets 0, 4 and 8 the inner convertor handles 0 and 4 and the outer one adds 8;
  // any other offset for the pair would shift its two fields.
  return new InfoView(name, value, newDoubleFieldConvertor(0, pair, offset3, third, separator));
}

OptionalInfoView* newOptionalInfoView(const string& name, void* value, IConvertor* convertor) {
  return new OptionalInfoView(name, value, convertor);
}

OptionalInfoView* newAddressInfoView(const string& name, uint32_t* value) {
  // Zero is not allowed as an address here, in contrast to newIpInfoView.
  return new OptionalInfoView(name, value, newIpAddressConvertor(false));
}

OptionalInfoView* newOptionalMacInfoView(const string& name, void* value) {
  return new OptionalInfoView(name, value, newMacAddressConvertor());
}

OptionalInfoView* newOptionalNumberInfoView(const string& name, uint32_t* value, uint32_t base) {
  // Has the same convertor arguments as newNumberInfoView, with the optional view class around
  // them.
  return new OptionalInfoView(name, value, newIntegerConvertor(base, 0, NO_MAXIMUM, 0));
}

OptionalInfoView* newOptionalDateInfoView(const string& name, void* value, IServerConfig* config) {
  return new OptionalInfoView(name, value, newDateConvertor(config, false));
}

OptionalInfoView* newOptionalAgeInfoView(const string& name, void* value, IServerConfig* config) {
  return new OptionalInfoView(name, value, newAgeConvertor(config));
}

OptionalInfoView* newOptionalObjectNameView(const string& name, uint32_t* value, IEnum* items) {
  return new OptionalInfoView(name, value, newSelectionConvertor(items));
}

OptionalInfoView* newOptionalSignedInfoView(const string& name, int32_t* value) {
  // The only factory of the optional info views that sets a width, 8 instead of the default.
  return new OptionalInfoView(name, value, newIntegerInRangeConvertor(INT_MIN, INT_MAX, INT_MIN), 8);
}

OptionalInfoView* newOptionalIntervalInfoView(const string& name, void* value, uint32_t def) {
  return new OptionalInfoView(name, value, newTimeIntervalConvertor(0, NO_MAXIMUM, def));
}

OptionalInfoView* newOptionalU64InfoView(const string& name, uint64_t* value) {
  return new OptionalInfoView(name, value, newU64NumberConvertor());
}

OptionalInfoView* newOptionalNamedNumberInfoView(const string& name, uint32_t* value, IEnum* names) {
  // Keep the base and range in step with newNamedNumberInfoView, so that a number looks the same
  // in both kinds of row.
  return new OptionalInfoView(name, value, newNamedNumberConvertor(names, 10, 0, NO_MAXIMUM));
}

// --- choices, checks and bits

CheckView* newCheckView(const string& name, bool* value) { return new CheckView(name, value); }

ChoiceView* newChoiceView(const string& name, uint32_t* value, IEnum* choices, bool sorted) {
  return new ChoiceView(name, value, choices, sorted);
}

// An element function like newLineEditElement, for lists whose cells are chosen from a set. Here
// the context must be an IEnum and the cell a uint32_t; neither cast is checked at run time. The
// choices are sorted.
View* newChoiceElement(const string& name, void* cell, IBase* choices) {
  return new ChoiceView(name, static_cast<uint32_t*>(cell), static_cast<IEnum*>(choices), true);
}

RadioView* newRadioView(const string& caption, uint32_t* value, IEnum* choices, uint32_t rowLayout) {
  return new RadioView(caption, value, choices, rowLayout);
}

// Wraps a view the caller supplies and leaves the name empty. newNotCheckView does the reverse: it
// gives a name and a null inner view.
NotView* newNotView(bool* value, View* inner) { return new NotView(value, inner, string()); }

NotView* newNotCheckView(const string& name, bool* value) { return new NotView(value, nullptr, name); }

FlagsView* newFlagsView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips, int32_t columns) {
  return new FlagsView(name, masks, bits, toolTips, columns);
}

BitMaskView* newBitMaskView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips) {
  return new BitMaskView(name, masks, bits, toolTips);
}

// Takes the number of one bit, where newFlagsView and newBitMaskView take an enumeration of bits
// for the same kind of masks pointer.
OnOffView* newOnOffView(const string& name, uint32_t* masks, int32_t bit) { return new OnOffView(name, masks, bit); }

// --- wrappers

OptView* newOptView(bool* present, const string& name, View* inner, const string& trailing) {
  return new OptView(present, name, inner, trailing);
}

MultiView* newMultiView(const string& name, void* list, IValueType* type, ElementViewFunction function,
                        IBase* context, int32_t minimum, uint32_t maximum) {
  // The function and its context must match: newLineEditElement and newInfoElement need an
  // IConvertor, newChoiceElement needs an IEnum. The type must describe the elements of the list
  // behind the void pointer.
  return new MultiView(name, list, type, function, context, minimum, maximum);
}

MultiView* newEditMultiView(const string& name, void* list, IValueType* type, IConvertor* convertor,
                            int32_t minimum, uint32_t maximum) {
  // The convertor travels as the context and is handed back to newLineEditElement, so the cells of
  // one list share a single convertor.
  return new MultiView(name, list, type, newLineEditElement, convertor, minimum, maximum);
}

MultiView* newU32MultiView(const string& name, vector<uint32_t>* list, IConvertor* convertor, int32_t minimum,
                           uint32_t maximum) {
  // Fixes the value type to 32-bit cells, which the typed vector parameter guarantees. The other
  // editable u32 lists below go through here.
  return newEditMultiView(name, list, newU32ValueType(), convertor, minimum, maximum);
}

MultiView* newAddressListView(const string& name, vector<uint32_t>* list) {
  // From 0 to 30 addresses, so the list may be empty, but a zero address is not allowed as an
  // entry.
  return newU32MultiView(name, list, newIpAddressConvertor(false), 0, 30);
}

MultiView* newReadOnlyMultiView(const string& name, void* list, IValueType* type, IConvertor* convertor) {
  // Passes -1 and 0 where the editable lists pass their least and greatest number of entries, and
  // uses newInfoElement so that the cells are shown and not edited.
  return new MultiView(name, list, type, newInfoElement, convertor, -1, 0);
}

MultiView* newReadOnlyU32MultiView(const string& name, vector<uint32_t>* list, IConvertor* convertor) {
  return newReadOnlyMultiView(name, list, newU32ValueType(), convertor);
}

MultiView* newAddressListInfoView(const string& name, vector<uint32_t>* list) {
  // allowZero is true here although newAddressListView passes false, so showing a list is less
  // strict than editing it.
  return newReadOnlyU32MultiView(name, list, newIpAddressConvertor(true));
}

MultiView* newNumberMultiView(const string& name, vector<uint32_t>* list, int32_t minimumCount, uint32_t maximumCount,
                              uint32_t base, uint32_t minimum, uint32_t maximum) {
  // The entry limits go to the convertor and the counts to the list. One to five ports in base 10
  // give newIntegerConvertor(10, 1, 65535, 1) with the counts 1 and 5.
  return newU32MultiView(name, list, newIntegerConvertor(base, minimum, maximum, minimum), minimumCount, maximumCount);
}

MultiView* newIntegerInRangeMultiView(const string& name, vector<uint32_t>* list, int32_t minimumCount,
                                      uint32_t maximumCount, int32_t minimum, int32_t maximum, int32_t def) {
  // The limits are signed while the cells are uint32_t. Both have 32 bits, so -1 corresponds to a
  // cell of 0xFFFFFFFF, and code that reads the vector has to convert it back.
  return newU32MultiView(name, list, newIntegerInRangeConvertor(minimum, maximum, def), minimumCount, maximumCount);
}

// --- special values

ScheduleView* newScheduleView(const string& name, vector<uint32_t>* week) { return new ScheduleView(name, week); }

ProgressView* newProgressView(const string& name, int32_t* value, int32_t maximum) {
  // value is read through a pointer, but maximum is copied at creation, so a new maximum needs a
  // new view.
  return new ProgressView(name, value, maximum);
}

IndicatorView* newIndicatorView(const string& name, bool* value) { return new IndicatorView(name, value); }
