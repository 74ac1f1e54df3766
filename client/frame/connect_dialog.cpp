// The connect form and the saved servers.
#include "client/frame/connect_dialog.h"
#include "base/member_listener.h"
#include "client/panes/table_view.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/table_columns.h"
#include "gui/view_factories.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"

// Edits the current login of the ConnectionSettings in place and lists the saved ones below it.
// The form's views hold pointers into settings->current, so that object must stay the same one for
// as long as the form lives. form->apply writes the fields into the login and form->load reads
// them back, so a change made to the login elsewhere shows only after a load, as in onSelection.
// Button and table events arrive through the listeners in subscriptions and end in connect, save
// or removeSelected.
ConnectDialog::ConnectDialog(IBase* parent, ConnectionSettings* s, const ConnectCallback& connect)
    : subscriptions(createSubscriptionList()), settings(s), connectCallback(connect) {
  pane = newBorderPane(parent, 0, 0);
  // After this return form, buttons and servers are null, which is why the methods below test
  // them.
  if (!pane || !pane->getWindow()) return;
  pane->setMargins(Rect(200, 0, 200, 0));
  ServerLogin* login = settings->current;

  form = newForm(pane.get(), login, false);
  form->addView(newTextView("Server", &login->address, 1, NO_LIMIT));
  // 0 to 65535: a port of 0 passes the form, and the session's attempt then fails with its
  // status text; a text that is no number is refused (a minimum of 1 would correct it to 1).
  form->addView(newNumberView("Port", &login->port, 10, 0, 65535));
  form->addView(newTextView("User Name", &login->user, 1, NO_LIMIT));
  form->addView(newPasswordView("Password", &login->password));
  form->addView(newCheckView("Remember Password", &login->rememberPassword));
  form->addView(newTextView("Comment", &login->comment, 0, NO_LIMIT));
  pane->setCenter(form.get());

  buttons = newButtonBar(pane.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(BUTTON_CONNECT, "Connect", nullptr, nullptr, string());
  buttons->addSeparator(BUTTON_SPACER);
  buttons->addItem(BUTTON_SAVE, "Save", nullptr, nullptr, string());
  buttons->addItem(BUTTON_REMOVE, "Remove", nullptr, nullptr, string());
  buttons->setDefaultId(BUTTON_CONNECT);
  // One listener serves the three buttons, and onButton tells them apart by id. The spacer gets no
  // listener.
  EventListener* click = makeMemberListener(this, &ConnectDialog::onButton);
  for (int32_t id : {BUTTON_CONNECT, BUTTON_SAVE, BUTTON_REMOVE}) subscriptions->add(buttons->getItemEvents(id), click);
  pane->setEast(buttons.get());

  servers = new TableView(pane.get(), nullptr, settings->saved, "Servers");
  // The cell finds its text by the field's offset within ServerLogin, so the rows of
  // settings->saved must be ServerLogin objects.
  servers->addColumn(new FieldCell(ZELK_FIELD_OFFSET(ServerLogin, address), newTextConvertor(0, NO_LIMIT), true),
                     "Address", 100, true, false);
  servers->addColumn(new FieldCell(ZELK_FIELD_OFFSET(ServerLogin, user), newTextConvertor(0, NO_LIMIT), true),
                     "User Name", 100, true, false);
  servers->addColumn(new FieldCell(ZELK_FIELD_OFFSET(ServerLogin, comment), newTextConvertor(0, NO_LIMIT), true),
                     "Comment", 400, true, false);
  if (Table* table = servers->getTable()) {
    table->setPreferredRows(10);
    subscriptions->add(table->selectionEvent(), makeMemberListener(this, &ConnectDialog::onSelection));
    subscriptions->add(table->activateEvent(), makeMemberListener(this, &ConnectDialog::onActivate));
  }
  pane->setSouth(servers.get());
  // Comes after all views are added, so each one receives its value from the current login.
  form->load();
}

ConnectDialog::~ConnectDialog() {
  // The owner's callback goes first and the pane, in which the widgets were made, last.
  connectCallback.reset();
  servers = nullptr;
  buttons = nullptr;
  form = nullptr;
  subscriptions = nullptr;
  settings = nullptr;
  pane = nullptr;
}

void* ConnectDialog::queryInterface(int id) { return id == 1 && pane ? (void*)pane->getWindow() : nullptr; }

bool ConnectDialog::connect() {
  if (!form || !form->apply(false)) return false;
  // Set before the callback, so the owner already finds the request when it is called.
  settings->connectRequest = true;
  if (connectCallback) {
    // The callback may release the dialog, whose destructor resets connectCallback; the copy keeps
    // the running function alive.
    ConnectCallback call(connectCallback);
    call();
  }
  // True says that the fields were valid and the request was made, not that a connection stands.
  return true;
}

bool ConnectDialog::save() {
  if (!form || !form->apply(false)) return false;
  // Reached only with valid fields, after apply has brought the current login up to date.
  settings->saveCurrent();
  return true;
}

void ConnectDialog::removeSelected() {
  Table* table = servers ? servers->getTable() : nullptr;
  if (!table) return;
  vector<uint32_t> ids;
  table->getSelection(ids);
  settings->removeSaved(ids);
}

void ConnectDialog::onButton(IEvent* event) {
  // Connecting can make the owner drop this dialog, so the reference holds it until the handler is
  // done.
  Ptr<ConnectDialog> self(this);
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case BUTTON_CONNECT: connect(); break;
    case BUTTON_SAVE: save(); break;
    case BUTTON_REMOVE: removeSelected(); break;
  }
}

void ConnectDialog::onSelection(IEvent*) {
  Table* table = servers ? servers->getTable() : nullptr;
  if (!table) return;
  vector<uint32_t> ids;
  table->getSelection(ids);
  // Only the first id counts: with 7 and 9 selected, 7 is picked. An empty selection or a failed
  // pick leaves the form as it is.
  if (ids.empty() || !settings->pickSaved(ids[0])) return;
  if (form) form->load();
}

void ConnectDialog::onActivate(IEvent*) {
  Ptr<ConnectDialog> self(this);
  Table* table = servers ? servers->getTable() : nullptr;
  if (!table) return;
  vector<uint32_t> ids;
  table->getSelection(ids);
  // The ids only prove that a row is selected. The login used is the one in the form, where
  // onSelection put it.
  if (!ids.empty()) connect();
}
