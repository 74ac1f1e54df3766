// The form: the container that dialogs, property windows and tool windows fill with views.
// It owns the form layout (or a tabbed pane of layouts) that shows them and keeps the list
// of its views for loading, validating, saving and refreshing:
//
//   Ptr<Form> form = newForm(window, device, true);      // tabbed
//   form->addTabPage("General", 1);
//   form->addView(new EditView("Name", &device->name, newTextConvertor(1, 64)));
//   form->addGroup("Advanced", &advancedOpen)->addView(view, "");
//   form->load();
//   ...
//   if (form->apply(false)) send(device);   // else the first invalid view was named
//
// Other code finds the form of a pane through interface id 21. A FormSection shows one page
// of views per value of a discriminating choice; a FormGroup is a collapsible group of
// rows. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/captionbar.h"
#include "gui/enablegroup.h"
#include "gui/formlayout.h"
#include "gui/layout.h"
#include "gui/messagebox.h"
#include "gui/tabbedpane.h"
#include "gui/view.h"

// The view list of a form, a section page or a tab.
class ViewGroup : public IBase {
public:
  explicit ViewGroup(IBase* owner);
  ~ViewGroup() override;
  void* queryInterface(int id) override { return nullptr; }

  virtual void add(View* view);
  // An object with the view operations isValid and getError, asked after the views.
  virtual void addChecker(View* checker);
  // Every enabled view, then every checker, is asked isValid (none skipped); the first
  // enabled invalid view, else the first invalid checker, fills the texts: false. True
  // when there is none.
  virtual bool validate(string& title, string& text, bool focus);
  // Stops at the first changed view.
  virtual bool isChanged();
  virtual void loadAll();
  virtual void saveAll();
  virtual void refreshAll();
  // Change codes of object lists: everything but 2 (removed) refreshes.
  void onChange(uint32_t code, void* object);

  const vector<Ptr<View>>& getViews() const { return views; }

private:
  Ptr<IBase> owner;
  vector<Ptr<View>> views;
  vector<Ptr<View>> checkers;
};

ViewGroup* newViewGroup(IBase* owner);

class FormGroup;
class FormSection;

class Form : public IBase {
public:
  Form(IBase* parent, IBase* owner, bool tabbed);
  ~Form() override;
  // 21 the form; every other id: the tabbed pane's answer, else the current layout's.
  void* queryInterface(int id) override;

  virtual void setMargins(const Rect& margins);
  virtual void addView(View* view);
  // Label and widget of the view in one row, the text (when not empty) after the widget; a
  // view without label takes a wide row with its widget, one without widget a wide row
  // with its label.
  virtual void addView(View* view, const string& text);
  virtual void addViewWithWidget(View* view, IBase* widget);
  // addView, then the group enables and disables the view.
  virtual void addTrackedView(View* view, EnableGroup* enableGroup, const string& text);
  virtual void addSeparator();
  virtual void addWideWidget(IBase* widget);
  // A new enable group kept with the form.
  virtual EnableGroup* newEnableGroup();
  virtual bool isChanged();
  virtual void load();
  virtual void refresh();
  // Validates every group; at the first failure, unless quiet, a message box with the
  // culprit's title and text (when the text is not empty), and false: nothing is saved.
  // All valid: every group saves, true.
  virtual bool apply(bool quiet);
  // Saves without validating.
  virtual void save();
  // The texts of every failing group, joined by ", ".
  virtual void getErrorText(string& out);
  virtual FormLayout* getLayout();
  virtual TabbedPane* getTabbedPane();
  // A page of one layout, or of a grid of columns (nextColumn moves to the next one).
  virtual void addTabPage(const string& title, int32_t columns);
  virtual void nextColumn();
  virtual void selectTab(int32_t index);
  // A section following the choice view (one answering interface id 26), or a plain
  // variable read at each load.
  virtual FormSection* addSection(View* choiceView);
  virtual FormSection* addSection(uint32_t* value);
  virtual FormGroup* addGroup(const string& text, bool* expanded);

  ViewGroup* getViewGroup() const { return group.get(); }
  // The message box of the last refused apply (null when none was shown).
  MessageBox* getLastMessageBox() const { return lastMessageBox.get(); }

private:
  void onPaneDestroyed(IEvent* event);
  FormSection* addNewSection(FormSection* section);

  Ptr<TabbedPane> tabs;
  Ptr<GridPane> grid;
  Ptr<FormLayout> layout;
  Ptr<IBase> destroySubscription;
  Ptr<IBase> owner;
  Ptr<ViewGroup> group;
  vector<Ptr<ViewGroup>> groups;
  vector<Ptr<EnableGroup>> enableGroups;
  Ptr<MessageBox> lastMessageBox;
};

// parent: the window the form's pane is made in; owner: the edited object, kept alive.
Form* newForm(IBase* parent, IBase* owner, bool tabbed);

// Views in a row: shared by the form, its sections and groups.
void addViewRow(FormLayout* layout, View* view, const string& text);

// A view that shows the page of views that belongs to the current value of a choice.
class FormSection : public View {
public:
  // choice: an object answering interface id 26, or null to read *value at each load.
  FormSection(IBase* owner, IBase* choice, uint32_t* value);
  ~FormSection() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override;
  void getError(string& title, string& message, bool focus) override;
  // The deck of pages (the form shows it as a wide row).
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override { return nullptr; }
  void load() override;
  void save() override;
  void refresh() override { load(); }
  bool isChanged() override;
  void enable() override {}
  void disable() override {}
  bool isEnabled() override { return true; }

  // A page for the key; the first one becomes current.
  virtual void addCase(int32_t key);
  virtual void addView(View* view);
  virtual void addView(View* view, const string& text);
  virtual void addViewWithWidget(View* view, IBase* widget);
  virtual void addSeparator();
  virtual FormLayout* getLayout();
  // A section nested in the last case.
  virtual FormSection* addSection(View* choiceView);
  virtual FormSection* addSection(uint32_t* value);
  // The first case of the key becomes current; none shows an empty area.
  virtual void selectCase(int32_t key);

  DeckPane* getDeck() const { return deck.get(); }
  // The views of the current case (null when there is none).
  ViewGroup* getCurrentGroup() const { return current ? current->group.get() : nullptr; }
  // The key of the current case; false when there is none.
  bool currentKey(int32_t* key) const;

private:
  struct Case : IBase {
    int32_t key;
    Ptr<ViewGroup> group;
    Ptr<FormLayout> layout;
  };
  uint32_t currentValue();
  void onChoiceChanged(IEvent* event);
  Case* lastCase();

  Ptr<IBase> owner;
  Ptr<IBase> choiceObject;
  uint32_t* value;
  Ptr<IBase> choiceSubscription;
  vector<Ptr<Case>> cases;
  Ptr<Case> current;
  Ptr<DeckPane> deck;
};

// A view over a widget made elsewhere: a caption and the widget in one row.
class WidgetView : public View {
public:
  WidgetView(const string& name, IBase* widget);
  ~WidgetView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  // name + ":".
  IBase* createLabel(IBase* parent) override;
  // None: the widget joins the form through addViewWithWidget.
  IBase* createWidget(IBase* parent, IBase* caption) override { return nullptr; }
  // Repaint the widget.
  void load() override;
  void save() override {}
  void refresh() override { load(); }
  bool isChanged() override { return false; }
  // Counted from 1: one disable still counts as enabled.
  void enable() override { ++enableCount; }
  void disable() override { --enableCount; }
  bool isEnabled() override { return enableCount >= 0; }

protected:
  string name;
  Ptr<IBase> widget;
  Ptr<IBase> label;
  int32_t enableCount;
};

// A row with only a text: an empty caption and a banner with the text.
class CaptionView : public WidgetView {
public:
  explicit CaptionView(const string& text);
  IBase* createLabel(IBase* parent) override;
  const string& getText() const { return text; }
  IBase* createWidget(IBase* parent, IBase* caption) override;

private:
  string text;
};

WidgetView* newWidgetView(const string& name, IBase* widget);
CaptionView* newCaptionView(const string& text);

// A collapsible group of rows: a caption bar whose click opens or closes the rows under
// it. A closed group disables its views (validation skips them); whether it is open is
// kept in a bool outside it.
class FormGroup : public View {
public:
  FormGroup(FormLayout* parentLayout, ViewGroup* viewGroup, const string& text, bool* expanded);
  ~FormGroup() override;
  void* queryInterface(int id) override { return nullptr; }

  // A row of the group (a text after the widget when not empty); the view starts disabled
  // while the group is closed.
  virtual void addView(View* view, const string& text);
  virtual void addSeparator();

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override { return nullptr; }
  IBase* createWidget(IBase* parent, IBase* caption) override { return nullptr; }
  // Opens or closes as the flag says.
  void load() override;
  // The shown state goes to the flag.
  void save() override;
  void refresh() override { load(); }
  // The user opened or closed the group since the last load or save.
  bool isChanged() override { return toggled; }
  void enable() override {}
  void disable() override {}
  bool isEnabled() override { return true; }

  bool isOpen();
  // What a click on the header does.
  void toggle();
  CaptionBar* getHeader() const { return header.get(); }
  FormLayout* getContent() const { return content.get(); }

private:
  void onHeaderClick(IEvent* event);
  void openOrClose();

  ViewGroup* viewGroup;
  Ptr<FormLayout> parentLayout;
  Ptr<CaptionBar> header;
  Ptr<IBase> headerSubscription;
  Ptr<FormLayout> content;
  bool* expandedFlag;
  bool toggled;
  vector<Ptr<View>> views;
};
