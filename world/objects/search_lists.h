#pragma once
// The object lists that searches of the world gather objects in (the
// victims of area damage, the objects trigger tests count), kept by the
// world so that a search allocates nothing once the lists have grown. A
// search may start another while it still walks its list (a hit handler
// inside area damage sets off another blast): each search running at the
// same time takes a list of its own, one per depth of nesting, so an inner
// search never touches an outer one's.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "engine/containers/array.h"

class world_object;

class search_lists {
public:
  // The list of one running search, empty when taken; given back when the
  // lease ends.
  class lease {
  public:
    explicit lease(search_lists &owner) : Owner(owner), List(owner.Take()) {}
    ~lease() {
      if (List) Owner.Give();
    }
    lease(const lease &) = delete;
    lease &operator=(const lease &) = delete;

  private:
    search_lists &Owner;

  public:
    // Null when memory ran out.
    object_array<world_object> *const List;
  };

  // How many searches hold a list now.
  std::size_t Depth() const { return InUse; }

private:
  object_array<world_object> *Take() {
    if (InUse == Lists.size()) {
      auto fresh = std::unique_ptr<object_array<world_object>>(new (std::nothrow) object_array<world_object>);
      if (!fresh) return nullptr;
      Lists.push_back(std::move(fresh));
    }
    object_array<world_object> *list = Lists[InUse++].get();
    list->Clear();
    return list;
  }
  void Give() { --InUse; }

  std::vector<std::unique_ptr<object_array<world_object>>> Lists;
  std::size_t InUse = 0;
};
