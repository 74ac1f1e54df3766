/*
 * Creates the property views that work with a session, so that forms need not know constructor
 * flags, convertors or preset lists. Each function returns a newly created view and passes on the
 * caller's pointer to the bound value. ObjectRefView and OidView keep that pointer and write
 * through it on save, so the value has to outlive the view. Several functions differ only in a
 * fixed flag.
 */
#include "client/widgets/session_view_factories.h"
#include "client/session/session.h"
#include "client/tools/snmp/mib_convertors.h"
#include "client/widgets/core/presets.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/time_convertors.h"
#include "model/types/mib.h"

// --- references to objects of server lists

ObjectRefView* newListEditView(const string& name, uint32_t* value, Session* session, IEnum* list, IEnum* choices) {
  // Null choices make the list itself the set of choices.
  return new ObjectRefView(name, value, session, list, choices, false);
}

ObjectRefView* newObjectNameRefView(const string& name, uint32_t* value, Session* session, IEnum* list,
                                    IEnum* choices) {
  // The name cannot be changed here, but the view still has both buttons, and "Edit" opens the
  // object of the loaded id.
  return new ObjectRefView(name, value, session, list, choices, true);
}

CheckListView* newListButtonView(const string& name, vector<uint32_t>* value, IEnum* enumeration, int32_t rows,
                                 Session* session, int32_t panelId) {
  return new CheckListView(name, value, enumeration, false, rows, session, panelId);
}

CheckListView* newInvertedListButtonView(const string& name, vector<uint32_t>* value, IEnum* enumeration,
                                         int32_t rows, Session* session, int32_t panelId) {
  // Differs from newListButtonView only in the flag, true here and false there.
  return new CheckListView(name, value, enumeration, true, rows, session, panelId);
}

// --- numbers on presets

PresetView* newNumberChoiceView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                uint32_t maximum, bool withDefault, const vector<uint32_t>& presets) {
  // The range goes in twice: the convertor gets it for typed text, and the view uses it to drop
  // presets. With 10 to 100, presets 5, 50 and 500 leave 50; withDefault puts a 0 in front even
  // though it lies below the minimum.
  return new PresetView(name, value, session, newIntegerConvertor(10, minimum, maximum, 0xFFFFFFFFu), minimum,
                        maximum, withDefault, defaultChoices(presets));
}

PresetView* newIntervalChoiceView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                  uint32_t maximum, bool withDefault) {
  // The presets are fixed here; the range still removes those outside it.
  return new PresetView(name, value, session, newTimeIntervalConvertor(minimum, maximum, 1), minimum, maximum,
                        withDefault, intervalPresets());
}

PresetView* newPresetView(const string& name, uint32_t* value, Session* session, IConvertor* convertor,
                          bool withDefault, const vector<uint32_t>& presets) {
  // No preset is dropped for its size, so limits have to come from the caller's convertor and
  // list.
  return new PresetView(name, value, session, convertor, 0, PRESET_NO_MAXIMUM, withDefault, defaultChoices(presets));
}

// --- SNMP identifiers

OidView* newOidView(const string& name, vector<uint32_t>* value, Session* session, bool instance) {
  // The instance flag appends its 0 to a picked node's path only; the view adds nothing to typed
  // text.
  return new OidView(name, value, session, instance);
}

InfoView* newOidInfoView(const string& name, vector<uint32_t>* value, Session* session) {
  AMirror* mib = session ? session->mirrorOf<MibNode>() : nullptr;
  // The view gets the value's own pointer, with no copy between as in OidView. Without a session
  // the convertor works on an empty enumeration.
  return new InfoView(name, value, newSnmpOidConvertor(mib ? static_cast<IEnum*>(mib) : emptyEnum()));
}

// --- files of the server

ImageView* newImageView(Session* session, const string& name, uint32_t* value) {
  return new ImageView(session, name, value);
}

SoundView* newSoundView(Session* session, const string& name, uint32_t* value) {
  return new SoundView(session, name, value, true);
}

SoundView* newSoundChoiceView(Session* session, const string& name, uint32_t* value) {
  // Same view as newSoundView except for the last flag.
  return new SoundView(session, name, value, false);
}

// --- sliders and colours

TrackSelectView* newTrackSelectView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                    uint32_t maximum, const string& lowText, const string& highText) {
  return new TrackSelectView(name, value, session, minimum, maximum, lowText, highText);
}

RangeSliderView* newTrackSelectComboView(const string& name, uint32_t* value, Session* session, uint32_t minimum,
                                         uint32_t maximum) {
  // Despite the similar name this is a different class from the one newTrackSelectView creates,
  // and it takes no end texts.
  return new RangeSliderView(name, value, session, minimum, maximum);
}

NumberSliderView* newNumberSliderView(const string& name, uint32_t* value, Session* session, double minimum,
                                      double maximum, double step) {
  // Bounds and step are doubles although the bound value is a u32.
  return new NumberSliderView(name, value, session, minimum, maximum, step);
}

AxisSliderView* newAxisSliderView(const string& name, vector<double>* value, AxisLabelLayout* layout,
                                  Session* session) {
  return new AxisSliderView(name, value, layout, session);
}

RangeSelectView* newRangeSelectView(const string& name, vector<double>* value, AxisLabelLayout* layout,
                                    Session* session) {
  // Takes the same arguments as newAxisSliderView but creates another class. The layout stays
  // shared with the caller: SpectralTimePage switches its inner layout while the row is in use.
  return new RangeSelectView(name, value, layout, session);
}

ColorView* newColorView(const string& name, uint32_t* value, Session* session) {
  return new ColorView(name, value, session);
}

View* newColorElement(const string& name, void* cell, IBase* session) {
  // The casts check nothing: cell must point to a uint32_t and session must be a Session or null.
  return new ColorView(name, static_cast<uint32_t*>(cell), static_cast<Session*>(session));
}
