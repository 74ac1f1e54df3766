// Counted objects: the root interface of every shared object and the counted pointer.
#pragma once
#include <cstdint>

// Root of every counted object. A new object starts with count 0 and belongs to nobody
// until a Ptr adopts it; release() deletes the object when the count returns to 0.
// Counts are plain (not atomic): counted objects belong to the GUI thread.
class IBase {
public:
  IBase() : count(0) {}
  IBase(const IBase&) : count(0) {}          // a copy is a new object with its own count
  IBase& operator=(const IBase&) { return *this; }
  virtual ~IBase() {}
  virtual void addRef() { ++count; }
  virtual void release() {
    if (--count == 0) delete this;
  }
  // Returns this object seen as the interface with the given id, or null. Adds no reference.
  virtual void* queryInterface(int id) { return nullptr; }
  uint32_t refCount() const { return count; }

protected:
  uint32_t count;
};

// Counted pointer; calls T's addRef and release, whatever slots these occupy in T.
template <class T>
class Ptr {
public:
  Ptr() : p(nullptr) {}
  Ptr(T* q) : p(q) {
    if (p) p->addRef();
  }
  explicit Ptr(T& r) : p(&r) { p->addRef(); }
  Ptr(const Ptr& o) : p(o.p) {
    if (p) p->addRef();
  }
  template <class U>
  Ptr(const Ptr<U>& o) : p(o.get()) {
    if (p) p->addRef();
  }
  ~Ptr() {
    if (p) p->release();
  }
  Ptr& operator=(T* q) {
    T* old = p;
    if (q) q->addRef();
    p = q;
    if (old) old->release();
    return *this;
  }
  Ptr& operator=(const Ptr& o) { return *this = o.p; }
  template <class U>
  Ptr& operator=(const Ptr<U>& o) {
    return *this = o.get();
  }

  T* get() const { return p; }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
  operator T*() const { return p; }
  explicit operator bool() const { return p != nullptr; }

private:
  T* p;
};

// Asks an object for one of its interfaces; null object or unanswered id gives null.
template <class T>
inline T* queryAs(IBase* o, int id) {
  return o ? static_cast<T*>(o->queryInterface(id)) : nullptr;
}
