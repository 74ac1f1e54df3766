// A counted list of callbacks with connection handles, for notifications that several
// parties want (object lists, mirrors and tables announce a change with the codes 0 added,
// 1 changed, 2 removed, 3 reset or loaded).
//
//   Ptr<callback_list<>> changes;                 // callbacks taking (uint32_t code, void* data)
//   callback_list<>::create(changes);
//   Ptr<IBase> conn = changes->connect([](uint32_t code, void* data) { ... });
//   changes->emit(1, object);                     // every connected callback, in order
//   conn = nullptr;                               // releasing the node disconnects it
//
// The list does not own its nodes: whoever connected holds the node in a counted pointer,
// and releasing the last reference destroys the callback and unlinks it. Destroying the
// list unlinks the nodes that are still linked and leaves them to their holders. The list
// itself must be a counted heap object (a walk holds a reference to it).
//
// callback_list<void()> has emit() without arguments; callback_list<void(string)> is the
// completion form, ended with emitOnce(text).
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/list.h"
#include <cstdint>
#include <utility>

// A link in a callback list: a connection's own link, or a place marker that a walk
// keeps after the node it is calling.
struct callback_link : list_node {
  bool marker = false;
};

// The untyped part: the counted list head.
class callback_list_base : public IBase {
public:
  ~callback_list_base() override;
  // Number of connected callbacks, counted by walking.
  uint32_t size() const;
  bool empty() const { return size() == 0; }

protected:
  callback_link head;
};

template <class Sig = void(uint32_t, void*)>
class callback_list;

template <class R, class... A>
class callback_list<R(A...)> : public callback_list_base {
public:
  typedef function<R(A...)> callback;

  // One connection: the callback and its link. Releasing the last reference unlinks it.
  class node : public IBase, public callback_link {
  public:
    explicit node(const callback& f) : fn(f) {}
    explicit node(callback&& f) : fn(std::move(f)) {}
    ~node() override { unlink(); }  // leave the list before the callback is destroyed

  private:
    friend class callback_list;
    callback fn;
  };

  // A new empty list stored into out (one reference).
  static void create(Ptr<callback_list>& out) { out = new callback_list; }

  // Links a copy of f at the end and returns its node with count 0, for the caller to
  // hold; an empty f connects nothing and gives null.
  node* connect(const callback& f) {
    if (!f) return nullptr;
    node* n = new node(f);
    head.insertBefore(n);
    return n;
  }
  node* connect(callback&& f) {
    if (!f) return nullptr;
    node* n = new node(std::move(f));
    head.insertBefore(n);
    return n;
  }

  // Calls every connected callback once, in order. A callback may connect and release
  // nodes, its own included: nodes connected during the walk are reached in the same
  // walk, nodes released before the walk reaches them are not called, and the walk goes
  // on after a node that left the list during its own call.
  void emit(A... a) {
    Ptr<callback_list> self(this);
    walk(head, [&](node* n) { n->fn(a...); });
  }

  // Takes every node out of the list at once, calls each with the arguments, then ends
  // every connection: the list is empty afterwards (the holders still own their nodes).
  void emitOnce(A... a) {
    Ptr<callback_list> self(this);
    callback_link taken;
    for (list_node* l = head.next; l != &head;) {
      list_node* after = l->next;
      if (!static_cast<callback_link*>(l)->marker) taken.insertBefore(l);  // markers of running walks stay
      l = after;
    }
    walk(taken, [&](node* n) { n->fn(a...); });
    taken.unlinkAll();
  }

private:
  // Walks the nodes of list with a place marker after the node being called, so that
  // whatever the call does to the list, the walk resumes right after that node's place.
  template <class Call>
  static void walk(list_node& list, Call call) {
    callback_link marker;
    marker.marker = true;
    for (list_node* l = list.next; l != &list;) {
      if (static_cast<callback_link*>(l)->marker) {  // another walk's place
        l = l->next;
        continue;
      }
      {
        Ptr<node> hold(static_cast<node*>(static_cast<callback_link*>(l)));
        l->next->insertBefore(&marker);
        call(hold.get());
      }
      if (!marker.linked()) break;  // cannot happen while the list is held; stop safely
      l = marker.next;
      marker.unlink();
    }
  }
};
