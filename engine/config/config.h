#pragma once
// The program's settings, read from config.ini over built-in defaults at
// start-up and written back in full at exit. config.ini is UTF-16LE text of
// "key = value" lines; ';' also ends a line and "//" starts a comment.
//
// The fields keep what the file said, unchecked, so that it is written back
// as read; the ...Used() accessors give the values clamped to what the
// program can work with.
#include <cstddef>
#include <string>

struct file_stream;
struct keyword;

class config {
public:
  static constexpr int CFG_DefaultWidth = 800;
  static constexpr int CFG_DefaultHeight = 600;
  static constexpr int CFG_MaxScreenSize = 8192;
  // Larger files are not config files: they are refused unread.
  static constexpr std::size_t CFG_MaxFileSize = 1 << 20;

  enum : int { CFG_LogFile = 1 };                     // Flags
  enum : int { CFG_WindowMode = 1, CFG_ShowFPS = 2 }; // VideoFlags
  enum : int { LANG_English = 1, LANG_Russian = 2, LANG_German = 3 };

  int MinLevel = 0;
  int MaxLevel = 0;
  int Flags = 0;
  int Language = 0;
  int SoundVolume = 0;
  int MusicVolume = 0;
  int VideoFlags = 0;
  int ScreenWidth = 0;
  int ScreenHeight = 0;

  // The defaults; the bits of Flags other than the log file's stay as they
  // are, VideoFlags loses its two bits.
  void SetDefaults();

  // From disk only: RES_Ok, RES_NoFile when the file cannot be opened (or
  // closing it fails), RES_Fail when it cannot be read. The settings stay
  // unchanged on RES_Fail.
  int Load(const char *fileName);
  int Read(file_stream *file);
  // The whole text is written to a temporary file beside fileName, which
  // then replaces it, so a failed save leaves the old file as it was.
  // RES_Ok, RES_NoFile when the file cannot be created (or closing fails),
  // RES_Fail when writing fails.
  int Save(const char *fileName);
  int Write(file_stream *file);

  // Applies the keys of a file's bytes (UTF-16LE, with or without its
  // byte-order mark; a last odd byte is ignored). RES_Ok, or RES_Fail when
  // the text cannot be tokenized (out of memory).
  int Parse(const void *bytes, std::size_t size);
  // The bytes of config.ini for these settings.
  std::string Format() const;

  bool LogFile() const { return (Flags & CFG_LogFile) != 0; }
  bool WindowMode() const { return (VideoFlags & CFG_WindowMode) != 0; }
  bool ShowFPS() const { return (VideoFlags & CFG_ShowFPS) != 0; }
  // Negative levels count as 0.
  unsigned MinLevelUsed() const { return MinLevel < 0 ? 0u : unsigned(MinLevel); }
  unsigned MaxLevelUsed() const { return MaxLevel < 0 ? 0u : unsigned(MaxLevel); }
  // 0 to 100.
  int SoundVolumeUsed() const { return ClampVolume(SoundVolume); }
  int MusicVolumeUsed() const { return ClampVolume(MusicVolume); }
  // A size of 0 or less gives the default; at most CFG_MaxScreenSize.
  int ScreenWidthUsed() const { return ClampSize(ScreenWidth, CFG_DefaultWidth); }
  int ScreenHeightUsed() const { return ClampSize(ScreenHeight, CFG_DefaultHeight); }

  // The keyword table of config.ini.
  static const keyword *Keywords();

private:
  static int ClampVolume(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }
  static int ClampSize(int v, int fallback) {
    return v <= 0 ? fallback : v > CFG_MaxScreenSize ? CFG_MaxScreenSize : v;
  }
};
