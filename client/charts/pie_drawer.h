// Pie charts with cairo: one pie whose slices are either fixed counters given by the owner
// (the status pies of the device and map windows) or the objects of a collection grouped by
// the text of a key field and summed over a u32 value field (the torch window's totals).
// Only the four largest groups (fewer with fewer chart line colours) get slices of their
// own, the rest is summed into a grey "other". A legend of the slices stands on the right,
// an optional title at the bottom. PieView is the child window that shows a PieDrawer.
//
//   Ptr<PieDrawer> pie = new PieDrawer(session);
//   pie->addSlice(&counts.up, "up", 0x00FF00);          // fixed counters
//   // or: pie->setValueField(rxField, addressField, nullptr); pie->bindObjects(entries);
//   pie->setTitle("Rx Bytes");
//
// Colours (0x00BBGGRR) and the font come from the server configuration ("chartLineColors"
// at construction; "chartTextColor", "chartFont" at every drawing). GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/core/pie_slices.h"
#include "client/charts/drawer_window.h"
#include "client/draw/image.h"
#include "gui/window.h"
#include <cstdint>

class Session;
class IEnum;
class IConvertor;
class ObjectProperty;
class BaseObject;

// The text of an object's key field: through the convertor when one is given, else the
// field's own convertor.
string chartKeyText(BaseObject* object, ObjectProperty* keyField, IConvertor* keyConvertor);
// The background of pie and bar charts (the system's button face) as 0x00BBGGRR.
uint32_t chartFaceColour();
class Config;
class ScaledFont;
// The start of a pie or bar chart's drawing: saves the cairo state, fills the size with
// the face colour and selects the session's chart font; answers the font and sets config.
// Without a configuration or a font of some height the state is restored and null
// answered.
ScaledFont* beginChartDrawing(cairo_t* cr, const Size& size, Session* session, Config*& config);
// The title of a pie or bar chart wrapped to the area and centred at its bottom in the
// colour; answers its height (0 when there is none).
int32_t drawChartTitle(cairo_t* cr, ScaledFont* font, const string& title, const Rect& area, uint32_t colour);

class PieDrawer : public CairoDrawer {
public:
  explicit PieDrawer(Session* session);
  ~PieDrawer() override;

  // The u32 field summed per group and the field whose text names the group.
  void setValueField(ObjectProperty* valueField, ObjectProperty* keyField, IConvertor* keyConvertor);
  // Keeps the collection (replacing the old one); its changes ask for a redraw.
  void bindObjects(IEnum* collection);
  void setTitle(const string& title);
  // A fixed slice over a counter that outlives the drawer; its colour is added to the
  // table as used. Fixed slices are shown while no collection is bound.
  void addSlice(const uint32_t* counter, const string& name, uint32_t colour);

  void draw(cairo_t* cr, const Size& size) override;

  // The slices and colours as the last drawing left them.
  PieSlices& getSlices() { return slices; }
  PieColours& getColours() { return colours; }
  uint32_t getNamedSliceLimit() const { return namedSliceLimit; }
  int32_t getLegendWidth() const { return legendWidth; }

private:
  void onCollectionChanged();
  void updateSlices();

  struct FixedSlice {
    string name;
    const uint32_t* counter;
    int32_t colour;
  };
  Ptr<Session> session;
  Ptr<IEnum> collection;
  Ptr<IBase> subscription;
  ObjectProperty* valueField;
  ObjectProperty* keyField;
  Ptr<IConvertor> keyConvertor;
  string title;
  PieColours colours;
  uint32_t namedSliceLimit;
  PieSlices slices;
  vector<FixedSlice> fixed;
  int32_t legendWidth;
};

class PieView : public DrawerWindow {
public:
  PieView(Session* session, IBase* parent);
  PieDrawer* getPie() const { return static_cast<PieDrawer*>(getDrawer()); }
};
