#pragma once
// An order is what one unit does right now: walk a path, fire at a target,
// lie still, die. Each unit holds one order_slot, which owns at most one
// order and runs it once per tick of the unit; behaviours put orders into
// the slot. The order family is made from kind codes by CreateOrder when a
// slot record is read.
//
// Records (little-endian 32-bit words): every class level writes its own
// version word, then its base's record, then its own fields. The base
// part is i32 version 1, i32 Priority.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>

#include "engine/class_family.h"
#include "engine/files/record_io.h"
#include "engine/result.h"

class unit_object;
struct file_stream;

// The kind codes that GetKind answers and CreateOrder takes.
enum : int32_t {
  ORDER_None = 0,
  ORDER_Move = 1,
  ORDER_MoveToObject = 2,
  ORDER_Attack = 3,
  ORDER_Wait = 4,
  ORDER_Die = 5,
  ORDER_Idle = 6,
  ORDER_HoldPoint = 7,
  ORDER_TrackObject = 8,
  ORDER_Treat = 9,
  ORDER_Repair = 10,
  ORDER_SpyGlass = 11,
  ORDER_LayMine = 12,
  ORDER_ClearMine = 13,
  ORDER_Attack2 = 14,
  ORDER_Drive = 15,
  ORDER_LastKind = ORDER_Drive,
};

// A slot refuses an order of lower priority than the one it holds.
enum : int32_t {
  ORDER_PriorityWait = 0,
  ORDER_PriorityOrdinary = 50,
  ORDER_PriorityDie = 100, // nothing outranks dying
};

class order {
public:
  order() = default;
  explicit order(int32_t priority) : Priority(priority) {}
  virtual ~order() = default;

  // One tick of work on the unit that holds the order; true when the
  // order is finished. The base order never finishes.
  virtual bool Execute(unit_object &unit);
  virtual int32_t GetKind() const { return ORDER_None; }
  // RES_Ok, or RES_Fail at the first failing write.
  virtual int Write(file_stream &f) const;
  // RES_Ok, RES_Version for a version this class level does not read, RES_Fail
  // for a short record; fields read before a failure stay.
  virtual int Read(file_stream &f);
  // A new order of the same class with the same fields; null without
  // memory.
  virtual std::unique_ptr<order> Clone() const = 0;

  int32_t Priority = ORDER_PriorityOrdinary;

protected:
  order(const order &) = default;
  order &operator=(const order &) = default;
};

// What every kind answers for its class: its kind code and its clone.
template <typename Self, int32_t Kind, typename Base = order>
using order_kind = family_kind<Self, Kind, Base>;

// A new, unread order of a kind, 1 to 15: priority 50 but for the wait
// (0) and the dying order (100, in state 1); the binoculars order looks
// (Look 1). Null for another kind and without memory.
std::unique_ptr<order> CreateOrder(int32_t kind);

// An order record's version word: the record kit's answer, logged as
// order::Read's.
inline int ReadOrderVersion(file_stream &f, int32_t &version, std::initializer_list<int32_t> accepted) {
  return ReadVersion(f, version, accepted, "order::Read", "record version");
}

// A class level's record: its version word (read: logged as another when
// it is not that one), its base's record (written or read by the given
// function), its fields (a field list of the record kit).
template <typename WriteBase, typename... T>
int WriteOrderLevel(file_stream &f, int32_t version, WriteBase writeBase, const record_fields<T...> &fields) {
  return WriteI32(f, version) && writeBase() == RES_Ok && WriteFields(f, fields) ? RES_Ok : RES_Fail;
}
template <typename ReadBase, typename... T>
int ReadOrderLevel(file_stream &f, int32_t version, ReadBase readBase, record_fields<T...> &&fields) {
  int32_t read;
  if (int r = ReadOrderVersion(f, read, {version})) return r;
  if (int r = readBase()) return r;
  return ReadFields(f, std::move(fields)) ? RES_Ok : RES_Fail;
}
