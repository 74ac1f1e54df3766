// The message channel that the rest of the client sees: send an nv::message, log in with a
// user name and a password, receive every incoming message through one callback, and learn
// once, with a reason text, that the channel has ended. SecConn is its implementation.
//
//   Ptr<Connection> c = newSecConn(medium);
//   Ptr<IBase> closed = c->addCloseListener([](string reason) { ... });  // hold to stay subscribed
//   c->setMessageCallback(function<void(nv::message&)>(messenger, &Messenger::onMessage));
//   c->start(user, password, [](bool ok) { ... });                      // true: logged in
//   uint32_t e = c->send(request);                                      // 0, or an ERROR_* code
#pragma once
#include "base/callback_list.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "message/message.h"
#include <cstdint>

class Connection : public IBase {
public:
  typedef function<void(nv::message&)> MessageCallback;
  typedef function<void(string)> CloseListener;
  typedef callback_list<void(string)> CloseListeners;
  typedef function<void(bool)> Completion;

  // Count 0, no message callback, an empty close-listener list.
  Connection();
  ~Connection() override;

  // The log prefix of this connection.
  virtual string describe() const = 0;
  // Sends one message (the caller's message is not changed). Returns 0 when it went to the
  // socket's queue, ERROR_TOOBIG when its flat form does not fit in one record (logged),
  // ERROR_FAILED when it was dropped otherwise (not logged in, no random bytes).
  virtual uint32_t send(const nv::message& msg) = 0;
  // Begins the login; the completion is called once, later, with true for a good login and
  // false for a refused one. Every other failure reaches the close listeners only.
  virtual void start(const string& user, const string& password, const Completion& completion);

  // Installs the one message callback (replacing an earlier one); each received message is
  // handed to it once, in arrival order.
  void setMessageCallback(const MessageCallback& callback) { messageCallback = callback; }
  const MessageCallback& getMessageCallback() const { return messageCallback; }
  // Subscribes a close listener: the returned node (count 0) is the subscription, held in a
  // Ptr; releasing it unsubscribes. Each subscription hears at most one reason.
  IBase* addCloseListener(const CloseListener& listener) { return closeListeners->connect(listener); }
  CloseListeners* getCloseListeners() const { return closeListeners; }

  // Calls every close listener once with the reason and empties the list; a listener may
  // release the connection.
  void notifyClosed(const string& reason);
  // notifyClosed after the caller's stack has unwound (a 0 ms timer).
  void postClosed(const string& reason);

protected:
  Ptr<Timer> pendingClose;
  MessageCallback messageCallback;
  Ptr<CloseListeners> closeListeners;

private:
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};
