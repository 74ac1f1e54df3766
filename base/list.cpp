// Intrusive list links, the heap sentinel of the value list and watcher chains.
#include "base/list.h"

void list_node::insertBefore(list_node* node) {
  if (node == this) return;
  node->unlink();
  node->next = this;
  node->prev = prev;
  prev->next = node;
  prev = node;
}

list_node* list_node::unlink() {
  list_node* before = prev;
  prev->next = next;
  next->prev = prev;
  next = prev = this;
  return before;
}

void list_node::unlinkAll() {
  while (next != this) next->unlink();
}

void list_node::detach() {
  unlinkAll();
  unlink();
}

void list_node::splice(list_node* first, list_node* last) {
  if (this == last || first == last) return;
  list_node* lastIn = last->prev;  // the last node that moves
  // Close the gap where the range was.
  first->prev->next = last;
  last->prev = first->prev;
  // Open it before this node.
  list_node* before = prev;
  before->next = first;
  first->prev = before;
  lastIn->next = this;
  prev = lastIn;
}

void list_node::swap(list_node& other) {
  list_node* a = this;
  list_node* b = &other;
  if (a == b) return;
  if (a->empty()) {
    if (b->empty()) return;
    std::swap(a, b);  // now a holds nodes and b is empty
  }
  if (b->empty()) {
    b->next = a->next;
    b->prev = a->prev;
    b->next->prev = b;
    b->prev->next = b;
    a->next = a->prev = a;
    return;
  }
  std::swap(a->next, b->next);
  std::swap(a->prev, b->prev);
  a->next->prev = a;
  a->prev->next = a;
  b->next->prev = b;
  b->prev->next = b;
}

void list_node::reverse() {
  list_node* n = this;
  do {
    std::swap(n->next, n->prev);
    n = n->prev;  // the old next
  } while (n != this);
}

uint32_t list_node::count() const {
  uint32_t n = 0;
  for (const list_node* p = next; p != this; p = p->next) ++n;
  return n;
}

list_node* list_node::advance(uint32_t& n) {
  list_node* p = next;
  while (n > 0 && p != this) {
    p = p->next;
    --n;
  }
  return p;
}

void unlinkAll(watcher_record* first) {
  for (watcher_record* r = first; r; r = r->next) {
    if (r->slot) *r->slot = nullptr;
    r->slot = nullptr;
    r->extra = nullptr;
  }
}

list_base::list_base() {
  // The sentinel is a plain C-runtime block of two words.
  head = new (malloc(sizeof(list_node))) list_node();
}

list_base::~list_base() { free(head); }

list_node* list_base::unlinkRange(list_node* first, list_node* last) {
  if (first == last) return last;
  list_node* before = first->prev;
  before->next = last;
  last->prev = before;
  return last;
}
