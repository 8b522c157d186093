#include "graphics/effects/effect_track.h"

#include <climits>

#include "engine/log/log.h"
#include "engine/result.h"
#include "graphics/effects/effect_factory.h"
#include "graphics/effects/effect_record.h"

effect_track::~effect_track() {
  Discard();
}

void effect_track::Discard() {
  KeyList.Clear();
  Effect.reset();
  IsSettled = false;
}

void effect_track::SetEffect(std::unique_ptr<sprite_effect> effect) {
  Effect = std::move(effect);
  IsSettled = false;
}

void effect_track::ClearKeys() {
  KeyList.Clear();
  IsSettled = false;
}

void effect_track::SetTime(int32_t time) {
  Time = time;
  IsSettled = false;
}

void effect_track::SetFlags(uint32_t flags) {
  Flags = flags;
  IsSettled = false;
}

bool effect_track::AtRest() const {
  if (!Effect || KeyList.Empty()) return false;
  const unsigned mode = LoopMode();
  if (mode == TRACK_PingPong || mode == TRACK_Once || mode == TRACK_Wrap) return false;
  // Keys that a file gave out of order make the clamp jump between the ends.
  const int32_t first = KeyList.Begin()->Time, last = (--KeyList.End())->Time;
  return first <= last && Time == ((Flags & TRACK_Backwards) ? first : last);
}

void effect_track::Assign(const effect_track &other) {
  if (this == &other) return;
  Discard();
  Time = other.Time;
  ID = other.ID;
  Flags = other.Flags;
  Effect = other.Effect ? other.Effect->Clone() : nullptr;
  KeyList = other.KeyList;
  // The clone holds the same values.
  IsSettled = other.IsSettled && (Effect != nullptr) == (other.Effect != nullptr);
}

bool effect_track::Advance(int dt) {
  const int32_t time = Time;
  const uint32_t flags = Flags;
  const bool going = Step(dt);
  if (Time != time || Flags != flags) IsSettled = false;
  return going;
}

bool effect_track::Step(int dt) {
  int64_t t = int64_t(Time) + ((Flags & TRACK_Backwards) ? -int64_t(dt) : int64_t(dt));
  if (KeyList.Empty()) {
    Time = t > INT32_MAX ? INT32_MAX : (t < INT32_MIN ? INT32_MIN : int32_t(t));
    return true;
  }
  const int32_t first = KeyList.Begin()->Time, last = (--KeyList.End())->Time;
  if (t >= first && t <= last) {
    Time = int32_t(t);
    return true;
  }
  Time = t < first ? first : last;
  switch (LoopMode()) {
  case TRACK_PingPong:
    Flags ^= TRACK_Backwards;
    break;
  case TRACK_Once:
    return false;
  case TRACK_Wrap:
    Time = 0;
    break;
  default:
    break;
  }
  return true;
}

effect_track::choice effect_track::Choose() const {
  choice c;
  const effect_key *previous = nullptr;
  for (const effect_key &k : KeyList) {
    if (k.Time == Time) {
      c.Use = &k;
      return c;
    }
    if (k.Time > Time) {
      if (!previous) {
        c.Use = &k;
        return c;
      }
      c.Before = previous;
      c.After = &k;
      // 25600 x the time since the earlier key over the keys' distance, in
      // 64 bits, divided in floating point; kept in 0..25600 for keys that
      // a file gave out of order.
      const int64_t span = int64_t(k.Time) - previous->Time;
      const double t = span > 0 ? double(25600 * (int64_t(Time) - previous->Time)) / double(span) : 25600.0;
      c.Blend = t <= 0 ? 0 : (t >= 25600 ? 25600 : int32_t(t));
      return c;
    }
    previous = &k;
  }
  c.Use = previous; // every key is earlier: the last one
  return c;
}

void effect_track::Update() {
  IsSettled = false;
  if (!Effect || KeyList.Empty()) return;
  choice c = Choose();
  if (c.Use) {
    Effect->SetFromKey(*c.Use);
    IsSettled = AtRest();
    return;
  }
  std::unique_ptr<effect_key> blend = c.After->Clone();
  if (!blend) return;
  blend->Interpolate(*c.Before, *c.After, c.Blend);
  Effect->SetFromKey(*blend);
  IsSettled = AtRest();
}

void effect_track::EvaluateKey(effect_key &key) const {
  if (!Effect || KeyList.Empty()) return;
  key.Time = Time;
  choice c = Choose();
  if (c.Use)
    key.CopyFrom(*c.Use);
  else
    key.Interpolate(*c.Before, *c.After, c.Blend);
}

void effect_track::AddKey(const effect_key &key) {
  auto at = KeyList.Begin();
  while (at != KeyList.End() && at->Time <= key.Time)
    ++at;
  KeyList.Insert(at, key);
  Update();
}

int effect_track::Write(file_stream &f) const {
  if (!Effect) return RES_Fail;
  if (!WriteI32s(f, {1, ID, Time, int32_t(Flags), Effect->GetType()})) return RES_Fail;
  if (Effect->Write(f) != RES_Ok) return RES_Fail;
  if (!WriteU32(&f, uint32_t(KeyList.Size()))) return RES_Fail;
  for (const effect_key &k : KeyList)
    if (k.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int effect_track::Read(file_stream &f) {
  Discard();
  uint32_t version;
  if (!ReadU32(&f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  int32_t v[4];
  if (!ReadI32s(f, v, 4)) return RES_Fail;
  ID = v[0];
  Time = v[1];
  Flags = uint32_t(v[2]);
  std::unique_ptr<sprite_effect> effect = CreateEffect(v[3]);
  if (!effect) {
    LogPrint(LOG_Error, "effect_track::Read : unknown effect type %d", v[3]);
    return RES_Fail;
  }
  uint32_t count = 0;
  if (effect->Read(f) != RES_Ok || !ReadU32(&f, count)) return RES_Fail;
  Effect = std::move(effect);
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<effect_key> key = Effect->CreateKey();
    bool ok = key && key->Read(f) == RES_Ok;
    // The file's order is taken as the sorted order.
    if (ok) ok = KeyList.PushBack(*key) != KeyList.End();
    if (!ok) {
      Discard();
      return RES_Fail;
    }
  }
  return RES_Ok;
}

// ---------------------------------------------------------------- lists

void effect_track_list::Advance(int dt) {
  for (auto i = Begin(); i != End();) {
    if (dt >= 0 && i->Settled()) {
      ++i;
      continue;
    }
    if (!i->Advance(dt)) {
      i = Erase(i);
      continue;
    }
    i->Update();
    ++i;
  }
}

effect_track *effect_track_list::Find(int type, int id) const {
  for (effect_track &t : *this)
    if (t.GetEffect() && t.GetEffect()->GetType() == type && t.ID == id) return &t;
  return nullptr;
}

void effect_track_list::CollectEffects(effect_list &out) const {
  for (const effect_track &t : *this)
    if (const sprite_effect *e = t.GetEffect()) out.PushBack(*e);
}

int effect_track_list::Write(file_stream &f) const {
  if (!WriteU32(&f, 1) || !WriteU32(&f, uint32_t(Size()))) return RES_Fail;
  for (const effect_track &t : *this)
    if (t.Write(f) != RES_Ok) return RES_Fail;
  return RES_Ok;
}

int effect_track_list::Read(file_stream &f) {
  Clear();
  uint32_t version, count;
  if (!ReadU32(&f, version)) return RES_Fail;
  if (version != 1) return RES_Version;
  if (!ReadU32(&f, count)) return RES_Fail;
  for (uint32_t i = 0; i < count; ++i) {
    // An empty track is stored first and filled in place, which avoids a deep copy of its effect
    // and keys.
    auto at = PushBack(effect_track());
    if (at == End() || at->Read(f) != RES_Ok) return RES_Fail;
  }
  return RES_Ok;
}
