// The event records: IEvent classes that carry data to listeners. Each is made on the stack
// by the code that fires it and lives for the duration of the fire; a listener reads the
// record its source is documented to fire.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include <cstdint>

// A window message as an event: the window hidden message windows and native windows fire
// for. A listener may set result; the firing code returns it as the message result where
// the window says so.
class IMsgEvent : public IEvent {
public:
  IMsgEvent() : message(0), code(0), wordParam(0), pointerParam(0), result(0) {}
  IMsgEvent(IBase* s, uint32_t m, int32_t c, uint64_t w, uint64_t p)
      : source(s), message(m), code(c), wordParam(w), pointerParam(p), result(0) {}
  // The Window the event is about, or the MessageWindow.
  Ptr<IBase> source;
  uint32_t message;
  // The notification code (WM_COMMAND's high word of wParam, WM_NOTIFY's code), else 0.
  int32_t code;
  // wParam (for WM_COMMAND the control id) and lParam.
  uint64_t wordParam;
  uint64_t pointerParam;
  int32_t result;
};

// A signalled handle of the wait loop.
class HandleEvent : public IEvent {
public:
  explicit HandleEvent(void* h) : handle(h) {}
  void* handle;
};

// A thread message of the range WM_APP+200..WM_APP+300, with the low 32 bits of its
// parameters.
class ThreadMessageEvent : public IEvent {
public:
  ThreadMessageEvent(uint32_t m, uint32_t w, uint32_t l) : message(m), wParam(w), lParam(l) {}
  uint32_t message;
  uint32_t wParam;
  uint32_t lParam;
};

class SenderEvent : public IEvent {
public:
  explicit SenderEvent(void* s) : sender(s) {}
  void* sender;
};

class TableItemEvent : public IEvent {
public:
  TableItemEvent(void* o, int32_t i) : object(o), index(i) {}
  void* object;
  int32_t index;
};

class TableChangeEvent : public IEvent {
public:
  TableChangeEvent(void* o, void* s, int32_t c) : object(o), second(s), code(c) {}
  void* object;
  void* second;
  int32_t code;
};

// One counted object; instances by object type.
template <class T = IBase>
class ObjectEvent : public IEvent {
public:
  explicit ObjectEvent(T* o) : object(o) {}
  Ptr<T> object;
};

class ObjectPairEvent : public IEvent {
public:
  ObjectPairEvent(IBase* o, uintptr_t w, IBase* s) : object(o), word(w), second(s) {}
  Ptr<IBase> object;
  uintptr_t word;
  Ptr<IBase> second;  // may be null
};

class SectionEvent : public IEvent {
public:
  explicit SectionEvent(IBase* o) : object_(o) {}
  virtual IBase* object() const { return object_; }

private:
  Ptr<IBase> object_;
};

class CodeEvent : public IEvent {
public:
  explicit CodeEvent(uint32_t c) : code_(c) {}
  virtual uint32_t code() const { return code_; }

private:
  uint32_t code_;
};

class FlagEvent : public IEvent {
public:
  explicit FlagEvent(bool f) : flag_(f) {}
  virtual bool flag() const { return flag_; }

private:
  bool flag_;
};

// A counted object and an index (the captioned widgets' events). Named apart from the
// streamed tables' IndexEvent (common/dbindex.h), which a file of the panes includes beside
// this one.
class ObjectIndexEvent : public IEvent {
public:
  ObjectIndexEvent(IBase* o, int32_t i) : object_(o), index_(i) {}
  virtual IBase* object() const { return object_; }
  virtual int32_t index() const { return index_; }

private:
  Ptr<IBase> object_;
  int32_t index_;
};

class MenuChoiceEvent : public IEvent {
public:
  MenuChoiceEvent(uint32_t item, uint32_t command, uint32_t flags) : itemId_(item), commandId_(command), flags_(flags) {}
  virtual uint32_t itemId() const { return itemId_; }
  virtual uint32_t commandId() const { return commandId_; }
  virtual uint32_t flags() const { return flags_; }

private:
  uint32_t itemId_;
  uint32_t commandId_;
  uint32_t flags_;
};

// One byte string: a reply or a typed key sequence of the terminal, on its way to the host.
class TextEvent : public IEvent {
public:
  explicit TextEvent(const string& t) : text_(t) {}
  virtual string text() const { return text_; }

private:
  string text_;
};
