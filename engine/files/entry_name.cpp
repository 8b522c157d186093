// Entry names and entry times of archives.
#include "engine/files/archive.h"

#include "platform/host_file.h"

void NormalizeEntryName(std::string &name) {
  for (char &ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\')
      c = '/';
    else if (c >= 'a' && c <= 'z')
      c = static_cast<unsigned char>(c - 32);
    else if (c >= 0xC0 && c <= 0xEF)
      c = static_cast<unsigned char>(c - 0x40); // Windows-1251 to code page 866
    else if (c >= 0xF0)
      c = static_cast<unsigned char>(c - 0x10);
    else if (c >= 0x80)
      c = ' ';
    ch = static_cast<char>(c);
  }
}

std::string MakeEntryName(const char *path) {
  if (!path) return {};
  std::string name(path);
  NormalizeEntryName(name);
  return name;
}

void EntryTimeNow(std::uint16_t *time, std::uint16_t *date) {
  platform::host_local_time now = platform::HostLocalTimeCached();
  int years = now.Year - 1980;
  if (years < 0) years = 0;
  if (years > 127) years = 127;
  *time = static_cast<std::uint16_t>(now.Hour * 2048 + now.Minute * 32 + now.Second / 2);
  // The month is stored 0 to 11, as the program's archives always had it.
  *date = static_cast<std::uint16_t>(years * 512 + (now.Month - 1) * 32 + now.Day);
}

std::uint64_t EntryFileTime(std::uint16_t time, std::uint16_t date) {
  int year = (date >> 9) + 1980;
  int month = ((date >> 5) & 15) + 1;
  int day = date & 31;
  // Archives from other tools store 1 to 12 (December reads as 13) and may
  // hold zeros; such fields are kept in range rather than rejected.
  if (month > 12) month = 12;
  if (day < 1) day = 1;
  // The stored time is local; file times of disk files are universal time,
  // and the two are compared.
  return platform::FileTimeFromLocalDate(year, month, day, time >> 11, (time >> 5) & 63, (time & 31) * 2);
}
