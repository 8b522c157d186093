#pragma once
// Checks of the dialog system's standing rules (dialogs/dialog_system.h),
// for use after any operation: every listed item is there once and has
// the system as owner; no dialog is active twice; nothing waits for
// destruction while no work function runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dialogs/dialog_system.h"

namespace dialog_testing {

inline ::testing::AssertionResult CheckInvariants(const dialog_system &d) {
  std::set<const dialog_item *> listed;
  for (std::size_t i = 0; i < d.ItemCount(); ++i) {
    const dialog_item *item = d.ItemAt(i);
    if (!item) return ::testing::AssertionFailure() << "empty place " << i;
    if (!listed.insert(item).second) return ::testing::AssertionFailure() << "item listed twice at " << i;
    if (item->Owner != &d)
      return ::testing::AssertionFailure() << "item " << item->ID << " has another owner";
  }
  std::vector<int32_t> active = d.ActiveDialogs();
  std::sort(active.begin(), active.end());
  if (std::adjacent_find(active.begin(), active.end()) != active.end())
    return ::testing::AssertionFailure() << "a dialog is active twice";
  if (!d.Calling() && d.RetiredCount() != 0)
    return ::testing::AssertionFailure()
           << d.RetiredCount() << " items wait for destruction outside any call";
  return ::testing::AssertionSuccess();
}

} // namespace dialog_testing
