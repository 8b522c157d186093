#pragma once
// Keys hold an effect's animatable values at one moment of an effect track.
// Every effect type with keys has its own key class; a track blends two
// neighbouring keys with Interpolate. Keys live in intrusive lists (their
// links follow the virtual table), so every class answers a clone.
//
// The operations are declared in this order on purpose: destructor,
// Interpolate, Write, Read, CopyFrom, Clone.
//
// Key records carry no version word: i32 Time, then the values as i32.
#include <cstdint>
#include <memory>

#include "engine/containers/clone_list.h"

struct file_stream;

// Blends in percent x 256 (t from 0 to 25600), with 64-bit intermediates
// and the result clamped to the range of int.
// Rule A: steps of 1/100 of the difference (a difference below 100 stays a).
int32_t InterpolateStep(int32_t a, int32_t b, int32_t t);
// Rule B: 8 fraction bits all the way, for small ranges.
int32_t InterpolateFine(int32_t a, int32_t b, int32_t t);

class effect_key : public clone_link {
public:
  virtual ~effect_key() = default;
  // Sets this key's values from a and b (keys of this class; others are
  // ignored) at blend t; Time stays.
  virtual void Interpolate(const effect_key &a, const effect_key &b, int32_t t) = 0;
  // RES_Ok, or RES_Fail when a write fails.
  virtual int Write(file_stream &stream) const = 0;
  // RES_Ok, or RES_Fail on a short read (the key is then unchanged).
  virtual int Read(file_stream &stream) = 0;
  // Time and values of a key of the same class (others are ignored).
  virtual void CopyFrom(const effect_key &other) = 0;
  // A new key of the same class and values; null without memory.
  virtual std::unique_ptr<effect_key> Clone() const = 0;

  int32_t Time = 0;
};

// The key classes: Time followed by the values of their effect.
class brightness_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<brightness_key>(*this); }

  int32_t Value = 0;
};

class alpha_key : public brightness_key {
public:
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<alpha_key>(*this); }
};

class checker_key : public brightness_key {
public:
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<checker_key>(*this); }
};

class texture_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<texture_key>(*this); }

  int32_t Frame = 0; // percent x 256
};

class submerge_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<submerge_key>(*this); }

  int32_t Level = 0;
};

class scale_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<scale_key>(*this); }

  int32_t ScaleX = 256, ScaleY = 256;
};

class colour_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<colour_key>(*this); }

  int32_t Red = 0, Green = 0, Blue = 0, Enabled = 1;
};

class shadow_key : public effect_key {
public:
  void Interpolate(const effect_key &a, const effect_key &b, int32_t t) override;
  int Write(file_stream &stream) const override;
  int Read(file_stream &stream) override;
  void CopyFrom(const effect_key &other) override;
  std::unique_ptr<effect_key> Clone() const override { return std::make_unique<shadow_key>(*this); }

  int32_t ScaleX = 256, ScaleY = 256, Shear = 0, Transparency = 0;
};
