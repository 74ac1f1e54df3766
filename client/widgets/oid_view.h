// The property view of an SNMP object identifier: the identifier typed as text (MIB names
// or numbers, as the server's MIB reads them) and a "Select Oid" button that offers the
// MIB's nodes with a dense name in a popup (each under its dense parent, with its picture);
// a chosen node gives the identifier of its path from the root, with the instance flag
// followed by 0.
//
//   form->addView(newOidView("OID", &probe->snmpOid, session, false));
//
// The value is the identifier's components (a u32 list, as the objects hold it); the view
// edits a copy until the form saves. GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/widgets/composite_view.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "model/enum.h"

class Session;

class OidView : public CompositeView {
public:
  enum : int32_t { SELECT_ITEM = 2 };

  OidView(const string& name, vector<uint32_t>* value, Session* session, bool instance);
  ~OidView() override;
  void* queryInterface(int id) override { return nullptr; }

  // name + ":", registered with at once (the chooser's changes are marked there).
  IBase* createLabel(IBase* parent) override;
  // The edit in a row with "Select Oid" on the right.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // copy = value; the edit shows it.
  void load() override;
  // The edit is read into the copy; value = copy.
  void save() override;
  // Reloads unless the user typed or chose an identifier.
  void refresh() override;
  // Typed in the edit, or chosen in the tree.
  bool isChanged() override;

  // Opens the MIB's dense nodes at the mouse cursor (only while the edit takes input).
  virtual void onSelectOid();
  // A node of the MIB: the copy becomes its identifier when every ancestor is in the
  // mirror, else nothing changes.
  virtual void onNodeChosen(BaseObject* node);

  EditView* getEdit() const { return edit; }
  const vector<uint32_t>& getCopy() const { return copy; }
  ViewLabel* getCaption() const { return caption.get(); }
  // The popup of the last "Select Oid" (null when none was opened).
  IBase* getChooser() const { return chooser.get(); }

private:
  void onSelectItem(IEvent* event) { onSelectOid(); }
  void onRowChosen(TableRowEvent* event) { onNodeChosen(event->object); }
  void setState(LabelState state);

  Ptr<Session> session;
  Ptr<IEnum> mib;
  bool instance;
  vector<uint32_t>* value;
  vector<uint32_t> copy;
  EditView* edit;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<IBase> chooser;
};
