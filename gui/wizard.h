// Step-by-step dialogs (adding a link, a device, a network or a submap to a map): a
// top-level window with a page area and the buttons "Back", "Next" and "Cancel". Each page
// is a Form whose views are loaded when the page is shown and validated and saved when the
// operator presses "Next"; on the last page "Next" reads "Finish". A subclass adds its
// pages, shows the first one and follows every step through onPageChanged:
//
//   class AddThing : public Wizard {
//   public:
//     AddThing(IWindow* parent) : Wizard(parent, "Add Thing") {
//       addPage(thing, "Name")->addView(new EditView("Name", &thing->name, ...));
//       addPage(thing, "Address")->addView(...);
//       showPage(0, false);
//     }
//     void onPageChanged() override {
//       // getCurrentPage(): 0 .. pageCount()-1 while running, pageCount() when finished,
//       // -1 when the window was closed before the end.
//     }
//   };
//
// The window is not shown here: the caller opens the top window (getTopWindow) through the
// window manager. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/persist.h"
#include "gui/statusbar.h"
#include "gui/toplevel.h"

// The page area of a wizard: one page shown at a time below a title band. Its operations
// follow the tabbed pane's, without tabs to click.
class WizardPage : public WidgetBase, public IPersistent {
public:
  WizardPage();
  ~WizardPage() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // Only 1, the window (so Ctrl+Tab does not switch pages).
  void* queryInterface(int id) override;

  // Appends the page's window (objects without one are ignored); the first page becomes
  // selected, and only the selected page is shown. A non-empty title turns the title band
  // on.
  virtual void addTab(const string& title, IBase* page);
  // One page forward or back, staying within the pages.
  virtual void selectNext(bool forward);
  // Hides the selected page and shows page i with the keyboard focus; outside the pages
  // nothing is selected (-1). Selecting the selected page does nothing.
  virtual void select(int32_t index);
  virtual void setTabVisible(int32_t index, bool visible) {}
  virtual void setTabEnabled(int32_t index, bool enabled) {}
  virtual void removeAllTabs() {}
  virtual int32_t getSelected() { return selected; }
  virtual int32_t getTabCount() { return (int32_t)pages.size(); }
  // The shared source that keeps no listeners: the operator cannot switch pages here.
  virtual EventSource* getChangeEvent();

  // IWidget.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // IPersistent: nothing to keep.
  void load(const StringMap& settings) override {}
  void save(StringMap::Holder& settings) override {}

  void create(IBase* parent);
  // The size of the title band (0 x 0 without titles): the widest title + 14, the tallest
  // + 10, in the default GUI font.
  Size headerSize();
  const string& getTitle(int32_t index) const { return pages[index].title; }
  IWindow* getPage(int32_t index) const { return pages[index].window.get(); }

private:
  struct Page {
    string title;
    Ptr<IWindow> window;
  };
  void paint();

  vector<Page> pages;
  int32_t selected;
  bool showTitle;
  bool measured;
  Size header;
};

WizardPage* newWizardPage(IBase* parent);

class Wizard : public IBase {
public:
  // Item ids of the button row.
  enum : int32_t { BACK = 0, NEXT = 1, SEPARATOR = 2, CANCEL = 3 };

  // Builds the window tree; the subclass then adds pages and shows page 0.
  Wizard(IWindow* parent, const string& title);
  ~Wizard() override;
  // The top window's answers.
  void* queryInterface(int id) override;

  // Objects a subclass wants kept as long as the wizard.
  virtual void keepFirst(IBase* object);
  virtual void keepSecond(IBase* object);
  // Called on every page shown, once when the wizard finished (getCurrentPage() equals
  // pageCount(); the window then closes) and once when the window went before the end
  // (getCurrentPage() is -1).
  virtual void onPageChanged() {}

  // A new plain form for the owner's values, appended as a page with the title.
  Form* addPage(IBase* owner, const string& title);
  // "Finish" on the last page (or when forced), else "Next"; "Back" only after page 0; the
  // page is shown, onPageChanged runs, and the page's views load.
  void showPage(int32_t index, bool forceFinish);
  // Enables or disables "Back" and "Next" together (while a request runs); "Back" stays
  // off on the first page. Nothing once the wizard is closed.
  void enableButtons(bool on);
  // Destroys the window (the first call only).
  void close();
  // Keeps any object alive with the wizard.
  void keepAlive(IBase* object);

  int32_t getCurrentPage() const { return current; }
  int32_t pageCount() const { return (int32_t)pages.size(); }
  Form* getPageForm(int32_t index) const { return pages[index].get(); }
  bool isClosed() const { return closed; }
  TopWindow* getTopWindow() const { return top.get(); }
  StatusBar* getStatusBar() const { return status.get(); }
  WizardPage* getPageWidget() const { return pageWidget.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }

private:
  void onBack(IEvent* event);
  void onNext(IEvent* event);
  void onCancel(IEvent* event) { close(); }
  void onTopDestroyed(IEvent* event);
  void onTopFocused(IEvent* event);

  Ptr<TopWindow> top;
  Ptr<StatusBar> status;
  Ptr<SubscriptionList> subscriptions;
  Ptr<BorderPane> border;
  Ptr<WizardPage> pageWidget;
  Ptr<ButtonBar> buttons;
  Ptr<IBase> first, second;
  vector<Ptr<Form>> pages;
  int32_t current;
  bool closed;
  vector<Ptr<IBase>> kept;
};
