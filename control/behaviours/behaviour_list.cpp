/*
 * Runs a unit's behaviours as a stack: Update steps the last element, and a step changes the stack
 * by appending, inserting or clearing while it runs. Elements erased through EraseLast or Clear go
 * to Drop, which destroys them at once between steps but parks them while Updating is set, so the
 * running object outlives its own call.
 */
#include "control/behaviours/behaviour_list.h"

#include "control/behaviours/behaviour_unit.h"
#include "engine/files/record_io.h"
#include "engine/log/log.h"
#include "engine/result.h"

// Clearing first would empty the source on self-assignment, hence the test. A clone that failed
// for lack of memory is null, which Append refuses, so the copy can come out shorter.
behaviour_list &behaviour_list::operator=(const behaviour_list &other) {
  if (this == &other) return *this;
  Clear();
  for (const auto &b : other.Elements)
    Append(b->Clone());
  return *this;
}

void behaviour_list::Update(behaviour_unit &unit) {
  if (Elements.empty() && !unit.IsDead()) Append(CreateBehaviour(BEHAVIOUR_Guard));
  if (Elements.empty()) return;
  behaviour *running = Elements.back().get();
  Updating = running;
  bool done = running->Update(unit);
  // Reset before the erase below, so that Drop deletes a finished behaviour at once instead of
  // parking it.
  Updating = nullptr;
  // A behaviour dropped by its own rules has left the list already; what
  // is last now was put there by the drop.
  if (done && !running->IsDropped) EraseLast();
  // May delete the behaviour just run, so it has to come after the last look at running.
  Dropped.clear();
}

bool behaviour_list::Append(std::unique_ptr<behaviour> b) {
  if (!b) return false;
  Elements.push_back(std::move(b));
  return true;
}

bool behaviour_list::InsertBeforeRunning(std::unique_ptr<behaviour> b) {
  if (!b) return false;
  // With A, B and B running, inserting C gives A, C, B; once B is erased, C runs next.
  Elements.insert(Elements.empty() ? Elements.end() : Elements.end() - 1, std::move(b));
  return true;
}

void behaviour_list::Drop(std::unique_ptr<behaviour> b) {
  if (!Updating) return;
  b->IsDropped = true;
  Dropped.push_back(std::move(b));
}

void behaviour_list::EraseLast() {
  if (Elements.empty()) return;
  std::unique_ptr<behaviour> last = std::move(Elements.back());
  Elements.pop_back();
  Drop(std::move(last));
}

void behaviour_list::Clear() {
  while (!Elements.empty())
    EraseLast();
}

int behaviour_list::Write(file_stream &f) const {
  if (!WriteI32(&f, 1) || !WriteI32(&f, int32_t(Elements.size()))) return RES_Fail;
  for (const auto &b : Elements)
    if (!WriteI32(&f, b->GetKind()) || b->Write(f) != RES_Ok) return RES_Fail;
  return WriteI32(&f, WaitCount) ? RES_Ok : RES_Fail;
}

int behaviour_list::Read(file_stream &f) {
  int32_t version, count, waitCount;
  if (!ReadI32(&f, version)) return RES_Fail;
  if (version != 1) {
    LogPrint(LOG_Error, "behaviour_list::Read : unsupported record version %d", version);
    return RES_Version;
  }
  if (!ReadI32(&f, count)) return RES_Fail;
  // Built apart and taken whole; the elements grow as records arrive.
  std::vector<std::unique_ptr<behaviour>> read;
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind;
    if (!ReadI32(&f, kind)) return RES_Fail;
    std::unique_ptr<behaviour> b = CreateBehaviour(kind);
    if (!b) {
      LogPrint(LOG_Error, "behaviour_list::Read : no behaviour of kind %d", kind);
      return RES_Fail;
    }
    if (b->Read(f) != RES_Ok) return RES_Fail;
    read.push_back(std::move(b));
  }
  if (!ReadI32(&f, waitCount)) return RES_Fail;
  // The last read that can fail is behind us, so the old elements can go.
  Clear();
  for (auto &b : read)
    Elements.push_back(std::move(b));
  WaitCount = waitCount;
  return RES_Ok;
}
