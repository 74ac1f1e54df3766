// The untyped part of callback lists.
#include "base/callback_list.h"

callback_list_base::~callback_list_base() {
  // The nodes belong to their holders: only take them out of the list.
  head.unlinkAll();
}

uint32_t callback_list_base::size() const {
  uint32_t n = 0;
  for (const list_node* l = head.next; l != &head; l = l->next)
    if (!static_cast<const callback_link*>(l)->marker) ++n;
  return n;
}
