#pragma once
// The two link operations of the circular doubly linked lists (list,
// clone_list): a node type with Prev and Next pointers, and a sentinel node
// that an empty list links to itself.

template <typename L> inline void LinkBefore(L *node, L *at) {
  node->Prev = at->Prev;
  node->Next = at;
  at->Prev->Next = node;
  at->Prev = node;
}

// Takes the node out of its list; answers the node that followed it.
template <typename L> inline L *Unlink(L *node) {
  L *next = node->Next;
  node->Prev->Next = next;
  next->Prev = node->Prev;
  return next;
}
