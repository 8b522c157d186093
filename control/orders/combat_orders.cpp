#include "control/orders/combat_orders.h"

#include "engine/result.h"

int order_attack::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {State, TargetID, TargetSide, Weapon});
}

int order_attack::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&State, &TargetID, &TargetSide, &Weapon});
}

int order_attack2::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {TargetID, TargetSide});
}

int order_attack2::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&TargetID, &TargetSide});
}

int order_wait::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {State, Ticks});
}

int order_wait::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&State, &Ticks});
}

int order_die::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {State});
}

int order_die::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&State});
}

int order_idle::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {});
}

int order_idle::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {});
}

int order_treat::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {TargetID, Side});
}

int order_treat::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&TargetID, &Side});
}

int order_spy_glass::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {Point.x.Raw, Point.y.Raw, Look});
}

int order_spy_glass::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&Point.x.Raw, &Point.y.Raw, &Look});
}

int order_lay_mine::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {State, Point.x.Raw, Point.y.Raw, Delay});
}

int order_lay_mine::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&State, &Point.x.Raw, &Point.y.Raw, &Delay});
}

int order_clear_mine::Write(file_stream &f) const {
  return WriteOrderLevel(f, 1, [&] { return order::Write(f); }, {State, MineID, Delay});
}

int order_clear_mine::Read(file_stream &f) {
  return ReadOrderLevel(f, 1, [&] { return order::Read(f); }, {&State, &MineID, &Delay});
}
