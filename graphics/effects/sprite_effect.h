#pragma once
// A sprite effect turns a copy of a sprite into a processed picture
// (brighter, translucent, scaled, ...). The effect cache applies effects in
// list order to its own copy and keeps the result; the renderer asks them
// how they move or resize the drawn rectangle. Effects live in effect lists
// (intrusive, owning clones), so their links follow the virtual table.
//
// The operations are declared in this order on purpose: destructor,
// CreateKey, SetFromKey, GetType, Write, Read, CopyFrom, Equals, Clone,
// GetSize, Apply, AdjustRect, ChangesImage.
#include "engine/containers/clone_list.h"
#include "graphics/effects/effect_key.h"

#include <memory>

class sprite;
class texture_source;
struct file_stream;

class sprite_effect : public clone_link {
public:
  virtual ~sprite_effect() = default;
  // A new key of the effect's key class (values unset); null when the
  // effect has no keys.
  virtual std::unique_ptr<effect_key> CreateKey() const { return nullptr; }
  // Copies a key's values into the matching parameters.
  virtual void SetFromKey(const effect_key &) {}
  // The type code, 1..9.
  virtual int GetType() const = 0;
  virtual int Write(file_stream &stream) const = 0;
  virtual int Read(file_stream &stream) = 0;
  virtual void CopyFrom(const sprite_effect &other) = 0;
  // Same type and parameters; an effect of another type is never equal.
  virtual bool Equals(const sprite_effect &other) const = 0;
  // A new effect of the same class and parameters; null without memory.
  virtual std::unique_ptr<sprite_effect> Clone() const = 0;
  // Bytes the effect is counted for in the effect cache's budget.
  virtual unsigned GetSize() const = 0;
  // Processes the sprite in place; RES_Ok on success.
  virtual int Apply(sprite &image) = 0;
  // The same with the running level's textures at hand (null: none), as
  // the effect cache applies effects; only the texture effect uses them.
  virtual int ApplyWith(sprite &image, texture_source *textures) {
    (void)textures;
    return Apply(image);
  }
  // Corrects the drawn rectangle for the change of size or place.
  virtual void AdjustRect(int *x, int *y, int *w, int *h) const { (void)x, (void)y, (void)w, (void)h; }
  // False when Apply would leave the picture as it is.
  virtual bool ChangesImage(const sprite &image) const {
    (void)image;
    return true;
  }
};

// An ordered chain of owned effects; insertion stores a clone.
using effect_list = clone_list<sprite_effect>;

// Equal effects: the same type and, asked of a, equal parameters. The type
// is tested first, so no effect compares itself with another kind.
inline bool EffectsEqual(const sprite_effect &a, const sprite_effect &b) {
  return a.GetType() == b.GetType() && a.Equals(b);
}

// Two chains with the same number of effects, pairwise equal in order.
inline bool EffectListsEqual(const effect_list &a, const effect_list &b) {
  if (a.Size() != b.Size()) return false;
  for (auto i = a.Begin(), j = b.Begin(); i != a.End(); ++i, ++j)
    if (!EffectsEqual(*i, *j)) return false;
  return true;
}
