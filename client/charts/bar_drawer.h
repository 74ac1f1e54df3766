// Bar charts with cairo: one cluster of bars per group of objects (the text of a key
// field), one bar per series (a u32 value field summed over the group), a value axis at the
// left with SI labels and grid lines, the group names below the columns (alternating
// between two rows when they do not fit side by side), a legend of the series on the right
// and an optional title at the bottom. Groups that do not fit are summed into "other".
// BarView is the child window that shows a BarDrawer.
//
//   Ptr<BarDrawer> bars = new BarDrawer(session);
//   bars->addSeries(totalField, "Total", 0x0000FF);
//   bars->addSeries(rxField, "Rx", 0x00FF00);
//   bars->setKeyField(addressField, nullptr);
//   bars->bindObjects(entries);
//
// Colours are 0x00BBGGRR; "chartGridColor", "chartTextColor" and "chartFont" come from
// the server configuration at every drawing. GUI thread only.
#pragma once
#include "client/charts/core/bar_layout.h"
#include "client/charts/pie_drawer.h"

class BarDrawer : public CairoDrawer {
public:
  explicit BarDrawer(Session* session);
  ~BarDrawer() override;

  void addSeries(ObjectProperty* valueField, const string& name, uint32_t colour);
  void setKeyField(ObjectProperty* keyField, IConvertor* keyConvertor);
  // Keeps the collection (replacing the old one); its changes ask for a redraw.
  void bindObjects(IEnum* collection);
  void setTitle(const string& title);

  void draw(cairo_t* cr, const Size& size) override;

  // The groups and placement of the last drawing that got so far.
  const vector<BarGroup>& getGroups() const { return groups; }
  const BarLayoutState& getLayoutState() const { return state; }
  const BarPlacement& getPlacement() const { return placement; }

private:
  struct Series {
    ObjectProperty* field;
    string name;
    uint32_t colour;
  };
  Ptr<Session> session;
  Ptr<IEnum> collection;
  Ptr<IBase> subscription;
  vector<Series> series;
  ObjectProperty* keyField;
  Ptr<IConvertor> keyConvertor;
  string title;
  BarLayoutState state;
  vector<BarGroup> groups;
  BarPlacement placement;
};

class BarView : public DrawerWindow {
public:
  BarView(Session* session, IBase* parent);
  BarDrawer* getBars() const { return static_cast<BarDrawer*>(getDrawer()); }
};
