// The factories through which windows make their property views: each one is a view
// constructor with some arguments fixed (the convertor, the width, the limits). Every
// factory answers a new view with count 0; the form takes the first reference. A pointer
// argument is the bound value, which the caller keeps alive while the view exists.
//
//   form->addView(newNumberView("Port", &service->port, 10, 1, 65535));
//   form->addView(newChoiceView("Type", &device->typeId, deviceTypes, true));
//   form->addView(newAddressListView("DNS", &config->dnsServers));
//
// The views that need a server connection (object references, presets, OIDs, images,
// sounds, sliders, colours) have their factories in client/widgets/session_view_factories.h.
// GUI thread only.
#pragma once
#include "gui/bitviews.h"
#include "gui/choiceviews.h"
#include "gui/optionalviews.h"
#include "gui/control_views.h"
#include "gui/textviews.h"
#include "model/enum.h"
#include "model/valuetype.h"

// Only pointers to these two types appear below, so naming them is enough here; code that calls
// through such a pointer needs the header that defines the type.
class IServerConfig;
class Font;

// --- values edited as text
// The maximumLength of a text without a limit.
const uint32_t NO_LIMIT = 0xFFFFFFFFu;
// The general form, with the convertor chosen by the caller. As value is untyped, the compiler
// cannot tell whether the convertor works on the type it points to; the two have to be matched by
// hand at the call.
EditView* newEditView(const string& name, void* value, IConvertor* convertor, uint32_t width, uint32_t lines,
                      bool plainEnter, Font* font);
// The base applies to the text, the limits to the number: with 10, 1 and 65535, as for a port, 0
// and 65536 lie outside.
EditView* newNumberView(const string& name, uint32_t* value, uint32_t base, uint32_t minimum, uint32_t maximum);
// Signed limits and no base argument. A range of -10 to 10 can be given here, while the unsigned
// parameters of newNumberView would receive 4294967286 and 10.
EditView* newIntegerInRangeView(const string& name, int32_t* value, int32_t minimum, int32_t maximum);
EditView* newU64View(const string& name, uint64_t* value);
// Pass NO_LIMIT as maximumLength for a text of any length. The minimum must not exceed the
// maximum, or no text could satisfy both.
EditView* newTextView(const string& name, string* value, uint32_t minimumLength, uint32_t maximumLength);
EditView* newPasswordView(const string& name, string* value);
EditView* newEscapedTextView(const string& name, string* value);
EditView* newRegexpView(const string& name, string* value);
EditView* newDnsNameView(const string& name, string* value);
EditView* newEmailView(const string& name, string* value);
// Two neighbouring bools: swapped arguments compile unnoticed, so check their order at the call.
// newAddressRangeView takes them in the same order.
EditView* newNetworkView(const string& name, void* value, bool allowZero, bool networkOnly);
EditView* newAddressRangeView(const string& name, void* value, bool allowZero, bool networkOnly);
EditView* newMacView(const string& name, void* value);
// Three uint32_t follow the value, and def comes before the limits. newIntervalInRangeView takes
// the limits alone, so changing a call to it means dropping the first number, not the last.
EditView* newIntervalView(const string& name, void* value, uint32_t def, uint32_t minimum, uint32_t maximum);
EditView* newRangeInView(const string& name, void* value, uint32_t base, uint32_t minimum, uint32_t maximum);
EditView* newIntervalInRangeView(const string& name, void* value, uint32_t minimum, uint32_t maximum);
// Two pairs of limits with the base between them: the counts bound how many elements there are,
// minimum and maximum bound each element. With counts 1 to 3 and limits 0 to 9, the list 4, 7
// fits; an empty list or 4, 12 does not.
EditView* newNumberListView(const string& name, vector<int32_t>* value, uint32_t minimumCount, uint32_t maximumCount,
                            uint32_t base, int32_t minimum, int32_t maximum, uint32_t width);
// Same order of arguments as newNumberListView, but the elements and their limits are unsigned, so
// a limit above 2147483647 can be given.
EditView* newUnsignedListView(const string& name, vector<uint32_t>* value, uint32_t minimumCount,
                              uint32_t maximumCount, uint32_t base, uint32_t minimum, uint32_t maximum, uint32_t width);
EditView* newNetmaskView(const string& name, void* value);
TextAreaView* newTextAreaView(const string& name, string* value);
EditView* newAddressView(const string& name, uint32_t* value, bool allowZero);
// Element view of a MultiView (context: the convertor).
View* newLineEditElement(const string& name, void* cell, IBase* convertor);

// --- optional values (an absent value is one the convertor rejects)
CheckedEditView* newCheckedEditView(const string& name, void* value, IConvertor* convertor, uint32_t width);
// Takes the arguments of newNumberView, but the limits do a second job: a number outside them
// stands for an absent value. With 1 to 65535, a bound 0 means absent; limits that admit every
// uint32_t would leave no number to mean it.
CheckedEditView* newCheckedNumberView(const string& name, uint32_t* value, uint32_t base, uint32_t minimum,
                                      uint32_t maximum);
CheckedEditView* newCheckedU64View(const string& name, uint64_t* value);
// With allowZero false, 0 is rejected and so reads as an absent address; with true, 0 is an
// address like the others.
CheckedEditView* newCheckedAddressView(const string& name, uint32_t* value, bool allowZero);
// With a minimumLength of 1 the empty text is rejected and so stands for an absent value; with 0
// it is a value of its own.
CheckedEditView* newCheckedTextView(const string& name, string* value, uint32_t minimumLength, uint32_t maximumLength);
CheckedEditView* newCheckedIntegerInRangeView(const string& name, int32_t* value, int32_t minimum, int32_t maximum);
CheckedEditView* newCheckedRangeInView(const string& name, void* value, uint32_t base, uint32_t minimum,
                                       uint32_t maximum);
CheckedEditView* newCheckedIntervalView(const string& name, void* value, uint32_t minimum, uint32_t maximum);
CheckedEditView* newCheckedNetmaskView(const string& name, void* value);
CheckedEditView* newCheckedMacView(const string& name, void* value);
// Unlike newUnsignedListView this form takes no width, so the argument list ends with the element
// limits.
CheckedEditView* newCheckedUnsignedListView(const string& name, vector<uint32_t>* value, uint32_t minimumCount,
                                            uint32_t maximumCount, uint32_t base, uint32_t minimum, uint32_t maximum);

// --- typed or picked in a combo box
ComboEditView* newComboEditView(const string& name, void* value, IConvertor* convertor, IEnum* choices);
ComboEditView* newComboTextView(const string& name, string* value, IEnum* choices);
// The number can be picked through names or typed in the given base; the limits concern the
// number, not the position of an item in names.
ComboEditView* newNamedNumberView(const string& name, uint32_t* value, IEnum* names, uint32_t base, uint32_t minimum,
                                  uint32_t maximum, bool sorted);
ComboEditView* newMacComboView(const string& name, void* value, IEnum* choices);
// value: {u32 address, u32 id}: a text is an address when it reads as one, else the name
// of an item of the enumeration.
ComboEditView* newAddressOrNameView(const string& name, uint32_t* value, IEnum* items);

// --- values only shown
InfoView* newInfoView(const string& name, void* value, IConvertor* convertor, uint32_t width, uint32_t lines);
InfoView* newObjectNameView(const string& name, uint32_t* value, IEnum* items);
InfoView* newNumberInfoView(const string& name, uint32_t* value, uint32_t base);
// Takes an int32_t so that the sign survives: the same bits bound through newNumberInfoView would
// turn -1 into 4294967295 in base 10.
InfoView* newSignedInfoView(const string& name, int32_t* value);
InfoView* newU64InfoView(const string& name, uint64_t* value);
InfoView* newTextInfoView(const string& name, string* value);
InfoView* newNetworkInfoView(const string& name, void* value);
InfoView* newIpInfoView(const string& name, uint32_t* value);
InfoView* newMacInfoView(const string& name, void* value);
InfoView* newMacAddressInfoView(const string& name, void* value);
// The stored integer is the shown number times divisor: with a divisor of 100, 1250 stands for
// 12.5. A divisor of 0 has no meaning.
InfoView* newFixedPointInfoView(const string& name, void* value, uint32_t divisor);
InfoView* newTimeticksInfoView(const string& name, void* value);
InfoView* newIntervalInfoView(const string& name, void* value, uint32_t def);
// Here config is not the bound value but a second object handed to the view. newAgeInfoView and
// the optional forms of both take the same arguments.
InfoView* newDateInfoView(const string& name, void* value, IServerConfig* config);
InfoView* newAgeInfoView(const string& name, void* value, IServerConfig* config);
// Takes the same arguments as newLineEditElement, so it can serve as the element function of a
// MultiView whose elements are only shown; the context must then be a convertor.
View* newInfoElement(const string& name, void* cell, IBase* convertor);
InfoView* newMultiLineTextInfoView(const string& name, string* value, uint32_t width, uint32_t lines);
InfoView* newNamedNumberInfoView(const string& name, uint32_t* value, IEnum* names);
InfoView* newSetInfoView(const string& name, uint32_t* value, IEnum* bitNames);
InfoView* newRangeInInfoView(const string& name, void* value, uint32_t base);
InfoView* newBitrateInfoView(const string& name, void* value);
InfoView* newNetmaskInfoView(const string& name, void* value);
InfoView* newTextListInfoView(const string& name, void* value);
InfoView* newNumberListInfoView(const string& name, vector<int32_t>* value, uint32_t base, uint32_t width);
InfoView* newUnsignedListInfoView(const string& name, vector<uint32_t>* value, uint32_t base, uint32_t width);
// One bound address serves two convertors: each offset, counted from value, locates the part its
// convertor reads. Both parts therefore have to lie in the same object, and each offset must go
// with the convertor that follows it.
InfoView* newPairInfoView(const string& name, void* value, uint32_t offset1, IConvertor* first, uint32_t offset2,
                          IConvertor* second, const char* separator);
InfoView* newTripleInfoView(const string& name, void* value, uint32_t offset1, IConvertor* first, uint32_t offset2,
                            IConvertor* second, uint32_t offset3, IConvertor* third, const char* separator);
OptionalInfoView* newOptionalInfoView(const string& name, void* value, IConvertor* convertor);
// Answers an OptionalInfoView although its name does not say so; newIpInfoView is the factory that
// answers a plain InfoView for a uint32_t address.
OptionalInfoView* newAddressInfoView(const string& name, uint32_t* value);
OptionalInfoView* newOptionalMacInfoView(const string& name, void* value);
OptionalInfoView* newOptionalNumberInfoView(const string& name, uint32_t* value, uint32_t base);
OptionalInfoView* newOptionalDateInfoView(const string& name, void* value, IServerConfig* config);
OptionalInfoView* newOptionalAgeInfoView(const string& name, void* value, IServerConfig* config);
OptionalInfoView* newOptionalObjectNameView(const string& name, uint32_t* value, IEnum* items);
OptionalInfoView* newOptionalSignedInfoView(const string& name, int32_t* value);
OptionalInfoView* newOptionalIntervalInfoView(const string& name, void* value, uint32_t def);
OptionalInfoView* newOptionalU64InfoView(const string& name, uint64_t* value);
OptionalInfoView* newOptionalNamedNumberInfoView(const string& name, uint32_t* value, IEnum* names);

// --- choices, checks and bits
CheckView* newCheckView(const string& name, bool* value);
ChoiceView* newChoiceView(const string& name, uint32_t* value, IEnum* choices, bool sorted);
// Element view of a MultiView over ids (context: the enumeration), sorted.
View* newChoiceElement(const string& name, void* cell, IBase* choices);
RadioView* newRadioView(const string& caption, uint32_t* value, IEnum* choices, uint32_t rowLayout);
// Two bound values are involved, the bool and whatever inner was bound to when it was made; both
// have to outlive this view.
NotView* newNotView(bool* value, View* inner);
NotView* newNotCheckView(const string& name, bool* value);
// masks: {set mask, cleared mask}.
FlagsView* newFlagsView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips, int32_t columns);
// The same pair of words as for newFlagsView. A pointer to a single uint32_t would compile as
// well, so the caller must make sure that two words are there.
BitMaskView* newBitMaskView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips);
OnOffView* newOnOffView(const string& name, uint32_t* masks, int32_t bit);

// --- wrappers
OptView* newOptView(bool* present, const string& name, View* inner, const string& trailing);
// The function and context must agree: newLineEditElement needs a convertor, newChoiceElement an
// enumeration, and the compiler sees only an IBase. The type must likewise fit the elements of the
// untyped list. The minimum is signed and the maximum is not, so comparing them directly would
// turn -1 into 4294967295.
MultiView* newMultiView(const string& name, void* list, IValueType* type, ElementViewFunction function,
                        IBase* context, int32_t minimum, uint32_t maximum);
MultiView* newEditMultiView(const string& name, void* list, IValueType* type, IConvertor* convertor,
                            int32_t minimum, uint32_t maximum);
// The list is typed here, so no IValueType has to be passed and matched to it.
MultiView* newU32MultiView(const string& name, vector<uint32_t>* list, IConvertor* convertor, int32_t minimum,
                           uint32_t maximum);
// IPv4 addresses, 0 to 30.
MultiView* newAddressListView(const string& name, vector<uint32_t>* list);
// No count limits, as a list that is only shown neither gains nor loses elements.
MultiView* newReadOnlyMultiView(const string& name, void* list, IValueType* type, IConvertor* convertor);
MultiView* newReadOnlyU32MultiView(const string& name, vector<uint32_t>* list, IConvertor* convertor);
MultiView* newAddressListInfoView(const string& name, vector<uint32_t>* list);
MultiView* newNumberMultiView(const string& name, vector<uint32_t>* list, int32_t minimumCount, uint32_t maximumCount,
                              uint32_t base, uint32_t minimum, uint32_t maximum);
// The cells are uint32_t while the limits and def are signed: a negative element lies in its cell
// in two's complement, -1 as 0xFFFFFFFF, and code that reads the list has to convert it back to
// int32_t.
MultiView* newIntegerInRangeMultiView(const string& name, vector<uint32_t>* list, int32_t minimumCount,
                                      uint32_t maximumCount, int32_t minimum, int32_t maximum, int32_t def);

// --- special values
ScheduleView* newScheduleView(const string& name, vector<uint32_t>* week);
// The maximum is passed by value, so a later change of the caller's variable does not reach the
// view; only value is bound.
ProgressView* newProgressView(const string& name, int32_t* value, int32_t maximum);
IndicatorView* newIndicatorView(const string& name, bool* value);
