/*
 * Translates between the bytes of config.ini and the settings. Parsing widens the bytes to UTF-16
 * units, has the tokenizer turn them into a token stream by the keyword table, and then walks that
 * stream for a key, an equals sign and a value. Formatting writes the settings out again under the
 * same key names, so a key has to be spelled alike in the table and in the formatter. Comments and
 * unknown keys of a file that was read are not carried over.
 */
#include "engine/config/config.h"

#include "engine/config/keyword_tokenizer.h"
#include "engine/little_endian.h"
#include "engine/log/log.h"
#include "engine/result.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// No token may be 0: that value ends both the keyword table and the token stream.
enum : std::uint16_t {
  TOK_Word = 1,
  TOK_NewLine = 2,
  TOK_Equals = 3,
  TOK_On = 4,
  TOK_Off = 5,
  TOK_Comment = 6,
  TOK_MinLevel = 7,
  TOK_MaxLevel = 8,
  TOK_LogFile = 9,
  TOK_Language = 10,
  TOK_English = 11,
  TOK_German = 12,
  TOK_Russian = 13,
  TOK_SoundVolume = 14,
  TOK_MusicVolume = 15,
  TOK_WindowMode = 16,
  TOK_ScreenWidth = 17,
  TOK_ScreenHeight = 18,
  TOK_ShowFPS = 19,
};

// Row 0 is never compared; it is the fallback that makes unmatched characters into words, so the
// blank needs its own skip row after it. Matching is case-sensitive, and a keyword also ends a
// word it appears in. Since ';' has the newline class, it ends a "//" comment too.
const keyword CFG_Keywords[] = {
    {u" ", TOK_Word, KW_Word},
    {u" ", TOK_Word, KW_Skip},
    {u"\t", TOK_Word, KW_Skip},
    {u"\r\n", TOK_NewLine, KW_NewLine},
    {u"\n", TOK_NewLine, KW_NewLine},
    {u";", TOK_NewLine, KW_NewLine},
    {u"=", TOK_Equals, KW_Emit},
    {u"on", TOK_On, KW_Emit},
    {u"off", TOK_Off, KW_Emit},
    {u"//", TOK_Comment, KW_LineComment},
    {u"Console.MinLevel", TOK_MinLevel, KW_Emit},
    {u"Console.MaxLevel", TOK_MaxLevel, KW_Emit},
    {u"Console.LogFile", TOK_LogFile, KW_Emit},
    {u"Language", TOK_Language, KW_Emit},
    {u"english", TOK_English, KW_Emit},
    {u"german", TOK_German, KW_Emit},
    {u"russian", TOK_Russian, KW_Emit},
    {u"Audio.SoundVolume", TOK_SoundVolume, KW_Emit},
    {u"Audio.MusicVolume", TOK_MusicVolume, KW_Emit},
    {u"Video.WindowMode", TOK_WindowMode, KW_Emit},
    {u"Video.ScreenWidth", TOK_ScreenWidth, KW_Emit},
    {u"Video.ScreenHeight", TOK_ScreenHeight, KW_Emit},
    {u"Video.ShowFPS", TOK_ShowFPS, KW_Emit},
    {nullptr, 0, 0},
};

} // namespace

const keyword *config::Keywords() {
  return CFG_Keywords;
}

// Parse touches only fields whose keys appear, so this has to run before loading for absent keys
// to get their defaults.
void config::SetDefaults() {
  MinLevel = LOG_StartUp;
  MaxLevel = LOG_DefaultMax;
  Flags |= CFG_LogFile;
  Language = LANG_Russian;
  SoundVolume = 90;
  MusicVolume = 90;
  VideoFlags &= ~(CFG_WindowMode | CFG_ShowFPS);
  ScreenWidth = CFG_DefaultWidth;
  ScreenHeight = CFG_DefaultHeight;
}

int config::Parse(const void *bytes, std::size_t size) {
  const unsigned char *b = static_cast<const unsigned char *>(bytes);
  std::size_t units = size / 2;
  // The extra zero unit terminates the text for the tokenizer, also when there are no bytes at
  // all.
  std::vector<char16_t> text(units + 1, 0);
  for (std::size_t i = 0; i < units; ++i)
    text[i] = char16_t(GetU16(b + 2 * i));
  // Only a real byte-order mark is skipped: a file without one loses nothing.
  const char16_t *start = text.data();
  if (units > 0 && start[0] == 0xFEFF) ++start;

  keyword_tokenizer tokenizer;
  // Nothing has been assigned yet, so a failure here leaves the settings unchanged.
  if (!tokenizer.Tokenize(start, CFG_Keywords)) return RES_Fail;

  // A value other than on or off leaves the bit as it is.
  auto setBit = [](int &flags, int bit, std::uint16_t value) {
    if (value == TOK_On) flags |= bit;
    if (value == TOK_Off) flags &= ~bit;
  };

  const std::uint16_t *t = tokenizer.Tokens.get();
  while (*t) {
    const std::uint16_t token = *t;
    if (token == TOK_Word) {
      // Skips the token, the length unit and the characters: "90" is stored as TOK_Word, 2, '9',
      // '0', so 4 units. Otherwise a character could be taken for a token.
      t += 2 + t[1];
      continue;
    }
    ++t;
    // The unit is not consumed, so it is looked at next as a possible key. A line break before the
    // '=' therefore makes the key ineffective.
    if (t[0] != TOK_Equals) continue;
    // This may be the closing 0 when the text ends after '='; it then matches no value below. t
    // stays on the '=', and the following rounds step over it and the value. A repeated key
    // overwrites the earlier one.
    const std::uint16_t value = t[1];
    int *number = nullptr;
    switch (token) {
    case TOK_MinLevel:
      number = &MinLevel;
      break;
    case TOK_MaxLevel:
      number = &MaxLevel;
      break;
    case TOK_SoundVolume:
      number = &SoundVolume;
      break;
    case TOK_MusicVolume:
      number = &MusicVolume;
      break;
    case TOK_ScreenWidth:
      number = &ScreenWidth;
      break;
    case TOK_ScreenHeight:
      number = &ScreenHeight;
      break;
    case TOK_LogFile:
      setBit(Flags, CFG_LogFile, value);
      break;
    case TOK_WindowMode:
      setBit(VideoFlags, CFG_WindowMode, value);
      break;
    case TOK_ShowFPS:
      setBit(VideoFlags, CFG_ShowFPS, value);
      break;
    case TOK_Language:
      if (value == TOK_English) Language = LANG_English;
      if (value == TOK_German) Language = LANG_German;
      if (value == TOK_Russian) Language = LANG_Russian;
      break;
    default:
      break;
    }
    // For "Audio.SoundVolume = 70" the units are 14, 3, 1, 2, '7', '0'; t is at the 3, so t + 2 is
    // the length unit WordToInt expects. A word without leading digits gives 0, while a keyword in
    // place of a number changes nothing.
    if (number && value == TOK_Word) *number = keyword_tokenizer::WordToInt(t + 2);
  }
  return RES_Ok;
}

std::string config::Format() const {
  const char *banner23 = "///////////////////////";
  const char *banner21 = "/////////////////////";
  auto onOff = [](bool on) { return on ? "on" : "off"; };
  // A Language outside the three known values is written as russian.
  const char *language = Language == LANG_English  ? "english"
                         : Language == LANG_German ? "german"
                                                   : "russian";

  std::string text;
  char buf[256];
  auto add = [&](const char *s) {
    text += s;
    text += '\n';
  };
  auto addInt = [&](const char *key, int v) {
    std::snprintf(buf, sizeof buf, "%s = %i", key, v);
    add(buf);
  };
  auto addWord = [&](const char *key, const char *v) {
    std::snprintf(buf, sizeof buf, "%s = %s", key, v);
    add(buf);
  };
  add("");
  // The banner begins with "//", so Parse drops these heading lines as comments.
  add(banner23);
  add("//   Console Options");
  add(banner23);
  addInt("Console.MinLevel", MinLevel);
  addInt("Console.MaxLevel", MaxLevel);
  addWord("Console.LogFile", onOff(LogFile()));
  add("");
  add(banner23);
  add("//   Language Options");
  add(banner23);
  addWord("Language", language);
  add("");
  add(banner23);
  add("//   Audio Options");
  add(banner23);
  addInt("Audio.SoundVolume", SoundVolume);
  addInt("Audio.MusicVolume", MusicVolume);
  add("");
  add(banner21);
  add("//   Video Options");
  add(banner21);
  addWord("Video.WindowMode", onOff(WindowMode()));
  addInt("Video.ScreenWidth", ScreenWidth);
  addInt("Video.ScreenHeight", ScreenHeight);
  addWord("Video.ShowFPS", onOff(ShowFPS()));

  // UTF-16LE behind the byte-order mark; the text is plain ASCII.
  std::string bytes;
  // Two bytes for the mark and two for each character.
  bytes.reserve(2 + 2 * text.size());
  bytes += '\xFF';
  bytes += '\xFE';
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}
