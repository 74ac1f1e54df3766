/*
 * Turns button clicks into page steps. A click reaches onBack or onNext, which moves the shared
 * index current and calls showPage; that updates the buttons, switches the visible pane through
 * WizardPage::select, notifies the subclass and loads the form. Closing runs through the window's
 * destroy event, where current tells a finished wizard from an abandoned one. WizardPage stacks
 * the pages in one rectangle below a painted title band and toggles their visibility.
 */
#include "gui/wizard.h"
#include "base/member_listener.h"
#include "gui/core/layout_calc.h"
#include "gui/dc.h"
#include "gui/smallcontrols.h"
#include <algorithm>

// --- WizardPage

WizardPage::WizardPage() : selected(-1), showTitle(false), measured(false) {}
WizardPage::~WizardPage() {}

void WizardPage::create(IBase* parent) {
  window = createPaneWindow(parent, this, false);
  if (window) window->show(true);
}

void* WizardPage::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

EventSource* WizardPage::getChangeEvent() { return nullDependee(); }

void WizardPage::addTab(const string& title, IBase* page) {
  IWindow* pageWindow = queryAs<IWindow>(page, IID_WINDOW);
  if (!pageWindow) return;
  pages.push_back(Page{title, pageWindow});
  if (pages.size() == 1) selected = 0;
  if (!title.empty()) showTitle = true;
  // The first page has index 0 and was just selected, so it is shown; each later one starts hidden
  // unless it is the selected index.
  pageWindow->show(selected == (int32_t)pages.size() - 1);
  // A page added to a window already on screen gets its place at once.
  if (window && !window->getClientRect().isEmpty()) layout();
}

void WizardPage::select(int32_t index) {
  // addTab has already selected page 0, so a wizard's first showPage(0) stops here without moving
  // the focus; WM_SETFOCUS hands it on later.
  if (index == selected) return;
  if (selected >= 0 && selected < (int32_t)pages.size()) pages[selected].window->show(false);
  if (index >= 0 && index < (int32_t)pages.size()) {
    selected = index;
    pages[index].window->show(true);
    pages[index].window->setFocus();
    if (window) window->invalidate(false);
  } else {
    selected = -1;
  }
}

void WizardPage::selectNext(bool forward) {
  int32_t n = (int32_t)pages.size();
  if (n == 0) return;
  int32_t i = selected + (forward ? 1 : -1);
  // Clamping keeps the step inside the pages: with three pages, forward from 2 gives 3, cut back
  // to 2, and select then does nothing.
  select(std::max(0, std::min(i, n - 1)));
}

Size WizardPage::headerSize() {
  if (!showTitle) return Size();
  // Measuring needs a window for its DC, so it waits for one and then caches the result; layout,
  // paint and getPreferredSize all share it.
  if (!measured && window) {
    Ptr<DC> dc(newWindowDC(window));
    if (dc) {
      dc->selectFont(getDefaultGuiFont());
      int32_t w = 0, h = 0;
      for (const Page& p : pages) {
        Size s = dc->getTextExtent(p.title);
        w = std::max(w, s.width);
        h = std::max(h, s.height);
      }
      // The extra 10 pixels frame the band: text 13 high gives a header of 23, and paint fills
      // from y 2 to 17, leaving 6 pixels above the pages.
      header = Size(w + 14, h + 10);
      measured = true;
    }
  }
  return header;
}

void WizardPage::layout() {
  if (!window || pages.empty()) return;
  Rect r = window->getClientRect();
  r.top += headerSize().height;
  // In a window shorter than the header the pages get an empty rectangle, not an inverted one.
  if (r.top > r.bottom) r.top = r.bottom;
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  // Hidden pages are placed too, so select only has to toggle visibility.
  for (Page& p : pages) {
    Rect pr = r;
    p.window->setRect(batch, &pr, SWP_NOACTIVATE);
  }
}

Size WizardPage::getPreferredSize(int32_t width, int32_t height) {
  Size h = headerSize();
  int32_t offer = height;
  // Zero and UNBOUNDED_SIZE pass through unchanged. With a header of 23, a height of 300 offers
  // the pages 277, and a height of 20 offers 0.
  if (height > 0 && height != UNBOUNDED_SIZE) offer = std::max(0, height - h.height);
  int32_t widest = 0, tallest = 0;
  // The maximum over all pages, hidden ones included, keeps the wished size the same from step to
  // step.
  for (Page& p : pages) {
    Size s = p.window->getPreferredSize(width, offer);
    widest = std::max(widest, s.width);
    tallest = std::max(tallest, s.height);
  }
  int32_t w = std::max(widest, h.width);
  int32_t total = h.height + tallest;
  if (total < 0) total = h.height;
  return Size(std::min(w, UNBOUNDED_SIZE), std::min(total, UNBOUNDED_SIZE));
}

void WizardPage::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  // Without a buffer the painting goes straight to the window. dc is declared after paintDC, so it
  // lets go of its reference first.
  if (!dc) dc = paintDC;
  Ptr<Brush> face(createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  if (face) dc->fillRect(client, face);
  Size h = headerSize();
  if (showTitle) {
    Ptr<Brush> band(createSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    Rect r(2, 2, 2 + (client.width() - 4), 2 + (h.height - 8));
    if (band) dc->fillRect(r, band);
    if (selected >= 0 && selected < (int32_t)pages.size()) {
      dc->selectFont(getDefaultGuiFont());
      dc->setBkMode(TRANSPARENT);
      dc->setTextColor(RGB(255, 255, 255));
      dc->textOut(6, 5, pages[selected].title);
    }
  }
}

bool WizardPage::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_SETFOCUS:
      // Second half of the focus path: Wizard::onTopFocused focuses this pane, which passes the
      // focus to the selected page.
      if (selected >= 0 && selected < (int32_t)pages.size()) pages[selected].window->setFocus();
      *result = 0;
      return true;
    default:
      return false;
  }
}

WizardPage* newWizardPage(IBase* parent) {
  WizardPage* p = new WizardPage;
  p->create(parent);
  return p;
}

// --- Wizard

Wizard::Wizard(IWindow* parent, const string& title) : current(0), closed(false) {
  subscriptions = createSubscriptionList();
  top = newTopWindow(parent, title, nullptr, 0, 0, true, nullptr);
  if (!top || !top->getWindow()) {
    // Without a window the wizard counts as closed from the start, so enableButtons, close and the
    // button handlers return at once.
    closed = true;
    return;
  }
  status = newStatusBar(top);
  if (status) {
    status->addField(0);
    top->setSouth(status);
  }
  IWindow* topWindow = top->getWindow();
  subscriptions->add(topWindow->getDestroyEvent(), makeMemberListener(this, &Wizard::onTopDestroyed));
  subscriptions->add(topWindow->getSetFocusEvent(), makeMemberListener(this, &Wizard::onTopFocused));

  border = newBorderPane(top, 0, 0);
  top->setCenter(border);
  pageWidget = newWizardPage(border);
  border->setCenter(pageWidget);
  buttons = newButtonBar(border, false);
  if (buttons) {
    buttons->setMargins(5, 6, 5, 5);
    buttons->addTrailingItem(BACK, "Back", nullptr, nullptr, "");
    buttons->addTrailingItem(NEXT, "Next", nullptr, nullptr, "");
    buttons->addTrailingSeparator(SEPARATOR);
    buttons->addTrailingItem(CANCEL, "Cancel", nullptr, nullptr, "");
    // Enter goes on; Escape is left to the window (which closes).
    buttons->setDefaultId(NEXT);
    subscriptions->add(buttons->getItemEvents(BACK), makeMemberListener(this, &Wizard::onBack));
    subscriptions->add(buttons->getItemEvents(NEXT), makeMemberListener(this, &Wizard::onNext));
    subscriptions->add(buttons->getItemEvents(CANCEL), makeMemberListener(this, &Wizard::onCancel));
    border->setSouth(buttons);
  }
}

Wizard::~Wizard() {}

void* Wizard::queryInterface(int id) { return top ? top->queryInterface(id) : nullptr; }

void Wizard::keepFirst(IBase* object) { first = object; }
void Wizard::keepSecond(IBase* object) { second = object; }
void Wizard::keepAlive(IBase* object) {
  if (object) kept.push_back(Ptr<IBase>(object));
}

Form* Wizard::addPage(IBase* owner, const string& title) {
  Form* form = newForm(pageWidget, owner, false);
  pages.push_back(Ptr<Form>(form));
  // showPage uses one index for both this list and the widget's pages, so the two must stay in the
  // same order.
  if (pageWidget) pageWidget->addTab(title, form);
  return form;
}

void Wizard::showPage(int32_t index, bool forceFinish) {
  bool last = index == (int32_t)pages.size() - 1;
  if (index >= 0 && index < (int32_t)pages.size()) current = index;
  if (buttons) {
    // forceFinish changes only the caption; onNext still decides by the number of pages whether
    // the wizard is done.
    buttons->setItemText(NEXT, (last || forceFinish) ? "Finish" : "Next");
    buttons->setItemEnabled(BACK, index != 0);
  }
  if (pageWidget) pageWidget->select(index);
  // Runs before load, so values a subclass sets here are in place when the page's views load. The
  // index is tested again afterwards against the current page count.
  onPageChanged();
  if (index >= 0 && index < (int32_t)pages.size()) pages[index]->load();
}

void Wizard::enableButtons(bool on) {
  if (closed || !buttons) return;
  // "Back" from the first page would leave the pages.
  buttons->setItemEnabled(BACK, on && current > 0);
  buttons->setItemEnabled(NEXT, on);
}

void Wizard::close() {
  if (closed) return;
  // Set before destroy, because the destroy and focus events can arrive during that call and must
  // find the wizard closed.
  closed = true;
  if (top && top->getWindow()) top->getWindow()->destroy();
}

void Wizard::onBack(IEvent*) {
  if (closed || current <= 0) return;
  // Going back does not call apply, so the page being left is neither validated nor saved.
  current -= 1;
  showPage(current, false);
}

void Wizard::onNext(IEvent*) {
  if (closed || current < 0 || current >= (int32_t)pages.size()) return;
  // Holds a reference for the whole step, since apply, onPageChanged or close may release the last
  // other one.
  Ptr<Wizard> keep(this);
  // A page that refuses its values stays current, and nothing else changes.
  if (!pages[current]->apply(false)) return;
  // After the last of three pages current becomes 3, equal to the page count; that value marks the
  // wizard as finished.
  current += 1;
  if (current < (int32_t)pages.size()) {
    showPage(current, false);
  } else {
    onPageChanged();
    close();
  }
}

void Wizard::onTopDestroyed(IEvent*) {
  Ptr<Wizard> keep(this);
  closed = true;
  // After a finish current equals the page count, so no second notice goes out. Cancelling on page
  // 1 of three finds 1 instead of 3 and reports -1.
  if (current != (int32_t)pages.size()) {
    current = -1;
    onPageChanged();
  }
}

void Wizard::onTopFocused(IEvent*) {
  // A window going away passes the focus among its dying children: leave it.
  if (closed) return;
  if (pageWidget && pageWidget->getWindow()) pageWidget->getWindow()->setFocus();
}
