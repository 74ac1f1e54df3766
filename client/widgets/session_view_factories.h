// The factories of the property views that need the server connection: references to
// objects of the server's lists, check lists of ids, presets, SNMP identifiers, the
// server's image and sound files, sliders and colours. Like the toolkit's own factories
// (gui/view_factories.h) each is a view constructor with some arguments fixed; each answers
// a new view with count 0 that the form takes. A pointer argument is the bound value, which
// the caller keeps alive while the view exists.
//
//   form->addView(newListEditView("Device", &service->deviceID, session, devices, devices));
//   form->addView(newIntervalChoiceView("Interval", &service->interval, session, 10, 3600, true));
//   form->addView(newSoundView(session, "Sound", &notification->soundFileID));
//
// GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/widgets/check_list_view.h"
#include "client/widgets/colour_view.h"
#include "client/widgets/image_view.h"
#include "client/widgets/object_ref_view.h"
#include "client/widgets/oid_view.h"
#include "client/widgets/preset_view.h"
#include "client/widgets/slider_views.h"
#include "client/widgets/sound_view.h"
#include "gui/textviews.h"

// --- references to objects of server lists
ObjectRefView* newListEditView(const string& name, uint32_t* value, Session* session, IEnum* list, IEnum* choices);
// The chosen object's name, read-only, with the same buttons.
ObjectRefView* newObjectNameRefView(const string& name, uint32_t* value, Session* session, IEnum* list,
                                    IEnum* choices);
// panelId: the list whose panel "Edit List" opens (CheckListView::NO_PANEL: no button).
CheckListView* newListButtonView(const string& name, vector<uint32_t>* value, IEnum* enumeration, int32_t rows,
                                 Session* session, int32_t panelId);
// The value holds the ids that are not ticked.
CheckListView* newInvertedListButtonView(const string& name, vector<uint32_t>* value, IEnum* enumeration,
                                         int32_t rows, Session* session, int32_t panelId);

// --- numbers on presets
// Decimal numbers in [minimum, maximum] over the presets (none: the default counts).
PresetView* newNumberChoiceView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                uint32_t maximum, bool withDefault, const vector<uint32_t>& presets);
// Time intervals in seconds in [minimum, maximum] over the usual intervals.
PresetView* newIntervalChoiceView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                  uint32_t maximum, bool withDefault);
// Any convertor of a u32 over the presets (none: the default counts), no limits.
PresetView* newPresetView(const string& name, uint32_t* value, Session* session, IConvertor* convertor,
                          bool withDefault, const vector<uint32_t>& presets);

// --- SNMP identifiers (u32 lists)
OidView* newOidView(const string& name, vector<uint32_t>* value, Session* session, bool instance);
// Shown only, with the names of the session's MIB.
InfoView* newOidInfoView(const string& name, vector<uint32_t>* value, Session* session);

// --- files of the server (File ids)
ImageView* newImageView(Session* session, const string& name, uint32_t* value);
SoundView* newSoundView(Session* session, const string& name, uint32_t* value);
SoundView* newSoundChoiceView(Session* session, const string& name, uint32_t* value);

// --- sliders and colours
TrackSelectView* newTrackSelectView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                    uint32_t maximum, const string& lowText, const string& highText);
RangeSliderView* newTrackSelectComboView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                         uint32_t maximum);
NumberSliderView* newNumberSliderView(const string& name, uint32_t* value, Session* session, double minimum,
                                      double maximum, double step);
// value: [minimum, maximum, value, step].
AxisSliderView* newAxisSliderView(const string& name, vector<double>* value, AxisLabelLayout* layout,
                                  Session* session);
// value: [minimum, maximum, low, high, step].
RangeSelectView* newRangeSelectView(const string& name, vector<double>* value, AxisLabelLayout* layout,
                                    Session* session);
ColorView* newColorView(const string& name, uint32_t* value, Session* session);
// Element view of a MultiView over colours (context: the session).
View* newColorElement(const string& name, void* cell, IBase* session);
