#include "tests/control/units/unit_fixtures.h"

namespace unit_fixtures {

void Behave(unit_object &unit, int32_t kind, int32_t state) {
  behaviour_list &list = MindOf(unit)->List;
  list.Clear();
  if (kind == 0) return;
  list.Append(CreateBehaviour(kind));
  list.Running()->State = state;
}

// With nothing running both casts give null, and the answer is 0.
int32_t ChasedBy(unit_object &unit) {
  behaviour *running = MindOf(unit)->List.Running();
  if (auto *roam = dynamic_cast<behaviour_roam *>(running)) return roam->Target;
  if (auto *sentry = dynamic_cast<behaviour_sentry *>(running)) return sentry->Target;
  return 0;
}

order_slot &OrdersOf(unit_object &unit) {
  return MindOf(unit)->Orders;
}

} // namespace unit_fixtures
