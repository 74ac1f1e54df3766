// The form layout: the pane of every property form. A column of rows, each holding up to
// three child windows: a label, a control and an extra widget after the control, or one
// wide widget spanning the row. Labels are right-aligned in one label column as wide as
// the widest label; nested layouts in wide rows (anything answering IID_LAYOUT_PANE) share
// that column, so their controls line up with the outer ones:
//
//   Ptr<FormLayout> form = newFormLayout(parent);
//   form->addRow(newPlainTextView(form, "Name:", false), nameEdit, nullptr, nullptr);
//   form->addWideRow(newSeparator(form, false), nullptr);
//   form->getWindow()->layout();
//
// Children are created inside the layout's window but join it only through the row
// operations. The layout persists the state of each row's control under "field-<row>".
// Interface ids: 1 the window, 10 (IID_FORM_PANE) the layout, 13 its label column.
// GUI thread only.
#pragma once
#include "gui/layout.h"
#include "gui/persist.h"

class FormLayout : public Pane, public ILabelColumn, public IPersistent {
public:
  FormLayout();
  ~FormLayout() override;
  void* queryInterface(int id) override;

  // The left margin plus the widest label, or the widest label column of a visible nested
  // layout when that is wider (without the imposed minimum).
  int32_t getLabelColumnWidth() override;
  // Imposes a minimum label column width.
  void setLabelColumnWidth(int32_t width) override;
  // {left, top, right, bottom}; 12, 12, 11, 11 at construction.
  virtual void setMargins(const Rect& margins);
  // With expand (the default) the preferred size is at least the offered size.
  virtual void setExpand(bool on);
  // Each object argument stands for the window it answers for interface id 1 (null: none).
  // add... places the row after the row whose control (or third slot) is the anchor's
  // window, insert... at that row's position; no anchor, or one in no row, appends.
  virtual void addRow(IBase* label, IBase* control, IBase* extra, IBase* after);
  virtual void addWideRow(IBase* widget, IBase* after);
  virtual void insertRow(IBase* label, IBase* control, IBase* extra, IBase* before);
  virtual void insertWideRow(IBase* widget, IBase* before);
  // The row whose control is the window gets the label (null removes it).
  virtual void setRowLabel(IBase* control, IBase* label);
  // Clears the window's slot in the first row that holds it; a row left empty is erased.
  virtual void removeChild(IWindow* window);

  // IPersistent: "field-<row>" -> the row control's own settings.
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  // IWidget.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  void onChildRemoved(IWindow* child) override { removeChild(child); }

  struct Row {
    Ptr<IWindow> label, control, third;  // third: the extra, or the wide widget
  };
  const vector<Row>& getRows() const { return rows; }
  const Rect& getMargins() const { return margins; }
  bool getExpand() const { return expand; }
  int32_t getMinimumLabelWidth() const { return minimumLabelWidth; }

  void registerPersistent();

private:
  // The first row whose control or third slot is the window, or -1.
  int32_t findAnchor(IWindow* anchor);
  void placeRow(const Row& row, int32_t position);

  vector<Row> rows;
  Rect margins;
  int32_t minimumLabelWidth;
  bool expand;
  Ptr<PersistentDependence> registration;
};

FormLayout* newFormLayout(IBase* parent);
