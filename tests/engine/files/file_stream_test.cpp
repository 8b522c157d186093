/*
 * Runs the file layer against real files and archives in temporary directories. A stream comes
 * from FileCreate, FileOpen or FileOpenInMemory, is backed by disk, an archive entry or memory,
 * and ends with FileClose. Closing is also the point where an archive's changes are expected on
 * disk, so PutEntry closes its stream before a test reopens the entry. Tests that use relative
 * names enter their temporary directory first. The last test covers the helpers that build and
 * normalize names.
 */
#include "engine/files/archive.h"
#include "engine/files/archive_registry.h"
#include "engine/files/file_stream.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using testing_support::ReadFileBytes;
using testing_support::scoped_cwd;
using testing_support::temp_dir;
using testing_support::WriteFileBytes;

namespace {

// Reads from the current position but asks for the full FileSize, so it suits a freshly opened
// stream. An empty stream skips FileRead and gives an empty string; a failed read gives a marker
// that no test expects as content.
std::string ReadAll(file_stream *s) {
  std::string out(FileSize(s), '\0');
  if (!out.empty() && !FileRead(s, out.data(), static_cast<unsigned>(out.size()))) return "<read failed>";
  return out;
}

// An archive with one entry, written through the file layer itself.
void PutEntry(const char *archiveName, const char *path, const std::string &bytes) {
  // The archive-only mode keeps the bytes from landing in a disk file of the same name. A failed
  // ASSERT here returns from this helper alone, so the calling test records the failure but
  // carries on.
  file_stream *s = FileCreate(path, archiveName, FILE_ArchiveOnly);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(FileWrite(s, bytes.data(), static_cast<unsigned>(bytes.size())));
  ASSERT_TRUE(FileClose(s));
}

} // namespace

TEST(FileStream, OpenModesChooseDiskOrArchive) {
  temp_dir dir;
  // Declared after dir and therefore destroyed before it, so the working directory is given up
  // before the temporary directory object goes away.
  scoped_cwd cwd(dir.Path());
  std::filesystem::create_directories("data");
  ASSERT_TRUE(WriteFileBytes("data/both.txt", "disk-both"));
  ASSERT_TRUE(WriteFileBytes("data/disk.txt", "disk-only"));
  PutEntry("pack.arh", "data\\both.txt", "arch-both");
  PutEntry("pack.arh", "data\\arch.txt", "arch-only");

  struct row {
    const char *path;
    unsigned mode;
    const char *expect; // null: the open fails
  } rows[] = {
      {"data\\both.txt", FILE_Anywhere, "disk-both"},
      {"data\\both.txt", FILE_ArchiveOnly, "arch-both"},
      {"data\\both.txt", FILE_DiskOnly, "disk-both"},
      {"data\\both.txt", FILE_AnywhereOrMemory, "disk-both"},
      {"data\\disk.txt", FILE_Anywhere, "disk-only"},
      {"data\\disk.txt", FILE_ArchiveOnly, nullptr},
      {"data\\disk.txt", FILE_DiskOnly, "disk-only"},
      {"data\\disk.txt", FILE_AnywhereOrMemory, "disk-only"},
      {"data\\arch.txt", FILE_Anywhere, "arch-only"},
      {"data\\arch.txt", FILE_ArchiveOnly, "arch-only"},
      {"data\\arch.txt", FILE_DiskOnly, nullptr},
      {"data\\arch.txt", FILE_AnywhereOrMemory, "arch-only"},
      {"data\\none.txt", FILE_Anywhere, nullptr},
      {"data\\none.txt", FILE_ArchiveOnly, nullptr},
      {"data\\none.txt", FILE_DiskOnly, nullptr},
      {"data\\none.txt", FILE_AnywhereOrMemory, nullptr},
      {"DATA\\Arch.TXT", 4 + FILE_ArchiveOnly, "arch-only"}, // only the low two bits count
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.path) + " mode " + std::to_string(r.mode));
    // The modes matter most for both.txt, which exists in both places with different bytes: the
    // content read back tells which source was chosen, and disk wins unless the mode is
    // archive-only.
    file_stream *s = FileOpen(r.path, "pack.arh", r.mode);
    if (!r.expect) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ReadAll(s), r.expect);
    EXPECT_TRUE(FileClose(s));
  }
  // Without an archive name only disk is tried.
  EXPECT_EQ(FileOpen("data\\arch.txt", nullptr, FILE_Anywhere), nullptr);
}

// Reading from or deleting in an archive that is not there finds nothing
// and leaves no empty archive behind; writing creates it.
TEST(FileStream, AMissingArchiveIsCreatedOnlyByWriting) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  EXPECT_EQ(FileOpen("a.txt", "none.arh", FILE_ArchiveOnly), nullptr);
  EXPECT_EQ(FileOpenInMemory("a.txt", "none.arh", FILE_Anywhere), nullptr);
  EXPECT_FALSE(FileDelete("a.txt", "none.arh"));
  // Checked after all three failing calls and before PutEntry, since PutEntry creates the archive.
  EXPECT_FALSE(std::filesystem::exists("none.arh"));
  PutEntry("none.arh", "a.txt", "made");
  EXPECT_TRUE(std::filesystem::exists("none.arh"));
}

TEST(FileStream, CreateModesChooseArchiveDiskOrMemory) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  struct row {
    unsigned mode;
    const char *archiveName;
    unsigned char kind; // 0: the create fails
  } rows[] = {
      {FILE_Anywhere, "pack.arh", STREAM_Entry},     {FILE_ArchiveOnly, "pack.arh", STREAM_Entry},
      {FILE_DiskOnly, "pack.arh", STREAM_Disk},      {FILE_AnywhereOrMemory, "pack.arh", STREAM_Entry},
      {FILE_Anywhere, nullptr, STREAM_Disk},         {FILE_ArchiveOnly, nullptr, 0},
      {FILE_AnywhereOrMemory, nullptr, STREAM_Disk},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.mode);
    file_stream *s = FileCreate("out.bin", r.archiveName, r.mode);
    if (!r.kind) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    // The stream's Kind shows where the create went. With an archive name given, only
    // FILE_DiskOnly bypasses the archive; without one, FILE_ArchiveOnly has nowhere to go and
    // fails.
    EXPECT_EQ(s->Kind, r.kind);
    EXPECT_TRUE(FileClose(s));
  }
  // Neither an archive nor a creatable path: FILE_AnywhereOrMemory falls back
  // to memory.
  file_stream *m = FileCreate("no_such_dir\\out.bin", nullptr, FILE_AnywhereOrMemory);
  ASSERT_NE(m, nullptr);
  // The directory does not exist, so the disk create cannot succeed and memory is the last choice
  // left. FILE_DiskOnly on the same path returns null instead.
  EXPECT_EQ(m->Kind, STREAM_Memory);
  EXPECT_TRUE(FileClose(m));
  EXPECT_EQ(FileCreate("no_such_dir\\out.bin", nullptr, FILE_DiskOnly), nullptr);
  // Closing a null stream counts as success.
  EXPECT_TRUE(FileClose(nullptr));
}

TEST(FileStream, ArchiveChangesReachDiskAtClose) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(RegisterArchive("pack.arh"));
  file_stream *s = FileCreate("a\\b.txt", "pack.arh", FILE_Anywhere);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(FileWrite(s, "hello", 5));
  EXPECT_EQ(ReadFileBytes(dir.File("pack.arh")), ""); // created empty, nothing written yet
  EXPECT_TRUE(FileClose(s));
  // The name is stored in its entry form, upper case with forward slashes, so a\b.txt is searched
  // for as A/B.TXT. Finding it in the raw file while the archive is still registered shows that
  // FileClose wrote the change, not UnregisterArchive.
  EXPECT_NE(ReadFileBytes(dir.File("pack.arh")).find("A/B.TXT"), std::string::npos);
  EXPECT_TRUE(UnregisterArchive("pack.arh"));
}

TEST(FileStream, ShortReadsFailOnEveryKind) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("two.bin", "ab"));
  PutEntry("pack.arh", "two.bin", "ab");
  file_stream *streams[3] = {FileOpen("two.bin", nullptr, FILE_DiskOnly),
                             FileOpen("two.bin", "pack.arh", FILE_ArchiveOnly),
                             FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory)};
  ASSERT_TRUE(FileWrite(streams[2], "ab", 2));
  // The write left the memory stream at its end; rewinding puts it at the start like the two
  // freshly opened streams, so one loop serves all three.
  ASSERT_TRUE(FileSeek(streams[2], 0));
  for (file_stream *s : streams) {
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE(int(s->Kind));
    char buf[4] = {};
    EXPECT_EQ(FileSize(s), 2u);
    // Only two bytes exist, so asking for four must fail as a whole rather than report a partial
    // success.
    EXPECT_FALSE(FileRead(s, buf, 4));
    // The position after a failed read is not relied on; the seek sets it before the read that
    // must succeed.
    EXPECT_TRUE(FileSeek(s, 0));
    EXPECT_TRUE(FileRead(s, buf, 2));
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_TRUE(FileClose(s));
  }
}

TEST(FileStream, SeeksAtAndPastTheEnd) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("four.bin", "abcd"));
  PutEntry("pack.arh", "four.bin", "abcd");
  file_stream *disk = FileOpen("four.bin", nullptr, FILE_DiskOnly);
  file_stream *entry = FileOpen("four.bin", "pack.arh", FILE_ArchiveOnly);
  file_stream *memory = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  ASSERT_TRUE(disk && entry && memory);
  ASSERT_TRUE(FileWrite(memory, "abcd", 4));
  struct row {
    file_stream *s;
    unsigned pos;
    bool ok;
  } rows[] = {
      {entry, 3, true},  {entry, 4, false},  {entry, 5, false}, // an entry cannot seek to its end
      {memory, 4, true}, {memory, 5, false},                    // memory can, not past it
      {disk, 4, true},   {disk, 100, true},                     // disk files go anywhere
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::to_string(r.s->Kind) + " at " + std::to_string(r.pos));
    // The rows share three open streams, so a refused seek must also leave its stream usable for
    // the rows and reads that follow.
    EXPECT_EQ(FileSeek(r.s, r.pos), r.ok);
  }
  char c;
  // Offset 3 is the last one an entry of four bytes accepts, and the byte there is still readable
  // after the refused seeks above.
  ASSERT_TRUE(FileSeek(entry, 3));
  ASSERT_TRUE(FileRead(entry, &c, 1));
  EXPECT_EQ(c, 'd');
  EXPECT_TRUE(FileClose(disk));
  EXPECT_TRUE(FileClose(entry));
  EXPECT_TRUE(FileClose(memory));
}

TEST(FileStream, MemoryStreamGrowsAndKeepsDataPatchedBehindIt) {
  file_stream *s = FileCreate(nullptr, nullptr, FILE_AnywhereOrMemory);
  ASSERT_NE(s, nullptr);
  // An empty memory stream already owns a 4096-byte block.
  EXPECT_EQ(s->Capacity, 4096u);
  std::string big(5000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(FileWrite(s, big.data(), 5000));
  // 5000 bytes do not fit in 4096, and one doubling to 8192 is enough.
  EXPECT_EQ(s->Capacity, 8192u);
  EXPECT_EQ(FileSize(s), 5000u);
  // Patching a header after seeking back keeps everything behind it.
  ASSERT_TRUE(FileSeek(s, 0));
  ASSERT_TRUE(FileWrite(s, "HEAD", 4));
  // The size follows the furthest byte written, not the current position, which is now 4.
  EXPECT_EQ(FileSize(s), 5000u);
  ASSERT_TRUE(FileSeek(s, 0));
  std::string back(5000, '\0');
  ASSERT_TRUE(FileRead(s, back.data(), 5000));
  EXPECT_EQ(back, "HEAD" + big.substr(4));
  ASSERT_TRUE(FileSeek(s, 5000));
  ASSERT_TRUE(FileWrite(s, big.data(), 3192)); // exactly to 8192: it still fits
  EXPECT_EQ(s->Capacity, 8192u);
  // Past its block the stream at least doubles it.
  ASSERT_TRUE(FileWrite(s, "z", 1));
  // The stream was full at 8192 bytes, so the single extra byte makes 8193 and forces a doubling
  // to 16384.
  EXPECT_EQ(s->Capacity, 16384u);
  EXPECT_EQ(FileSize(s), 8193u);
  FILETIME t;
  // A memory stream has no file behind it, so there is no time to report.
  EXPECT_FALSE(FileGetTime(s, &t));
  EXPECT_TRUE(FileClose(s));
}

TEST(FileStream, AFileReadWholeIntoMemory) {
  testing_support::temp_dir dir;
  const std::string path = dir.File("whole.bin");
  // The pattern i * 7 taken as a byte repeats only after 256 positions, so data shifted by fewer
  // bytes than that would fail the comparison.
  std::string data(70000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(testing_support::WriteFileBytes(path, data));
  file_stream *s = FileOpenInMemory(path.c_str(), nullptr, FILE_Anywhere);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Kind, STREAM_Memory);
  ASSERT_EQ(FileSize(s), data.size());
  std::string back(data.size(), '\0');
  ASSERT_TRUE(FileRead(s, back.data(), static_cast<unsigned>(back.size())));
  EXPECT_EQ(back, data);
  // The full read left the position at the end, where even one more byte is too many.
  EXPECT_FALSE(FileRead(s, back.data(), 1));
  // It takes writes as any memory stream does.
  ASSERT_TRUE(FileWrite(s, "tail", 4));
  // The write began at the end, so the size grows by four, from 70000 to 70004.
  EXPECT_EQ(FileSize(s), data.size() + 4);
  EXPECT_TRUE(FileClose(s));
  ASSERT_TRUE(testing_support::WriteFileBytes(path, ""));
  s = FileOpenInMemory(path.c_str(), nullptr, FILE_Anywhere);
  ASSERT_NE(s, nullptr);
  // An empty file still opens, as a stream of size zero; null is kept for a file that cannot be
  // found, as checked last.
  EXPECT_EQ(FileSize(s), 0u);
  EXPECT_TRUE(FileClose(s));
  EXPECT_EQ(FileOpenInMemory(dir.File("missing.bin").c_str(), nullptr, FILE_Anywhere), nullptr);
}

TEST(FileStream, ReadOnlyFilesOpenForReading) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("ro.txt", "data"));
  chmod("ro.txt", 0444);
  // The name differs from ro.txt in case, so this also needs the disk lookup to ignore case.
  file_stream *s = FileOpen("RO.TXT", nullptr, FILE_Anywhere);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(s), "data");
  EXPECT_TRUE(FileClose(s));
  // The mode bits above do not bind the superuser; this file is read-only
  // for everyone.
  if (file_stream *k = FileOpen("/proc/sys/kernel/osrelease", nullptr, FILE_Anywhere)) {
    char c;
    // Files under /proc report a size of zero, so ReadAll would return an empty string without
    // reading; one byte is read directly instead.
    EXPECT_TRUE(FileRead(k, &c, 1));
    EXPECT_TRUE(FileClose(k));
  } else {
    // A null stream is accepted only on a system that lacks this file.
    EXPECT_FALSE(std::filesystem::exists("/proc/sys/kernel/osrelease"));
  }
}

namespace {
// A time zone for the life of the object, far from universal time.
class scoped_time_zone {
public:
  explicit scoped_time_zone(const char *zone) {
    // The value is copied into a string because setenv may invalidate the pointer from getenv.
    // HadOld separates a TZ that was set to an empty string from one that was not set.
    if (const char *old = std::getenv("TZ")) Old = old, HadOld = true;
    setenv("TZ", zone, 1);
    // The C library's zone data is refreshed from TZ here, and again in the destructor after the
    // old value is back.
    tzset();
  }
  ~scoped_time_zone() {
    if (HadOld)
      setenv("TZ", Old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string Old;
  bool HadOld = false;
};
} // namespace

TEST(FileStream, TimesOfDiskFilesAndEntriesCompare) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  // Set before the entry is written, so its local date is made and read back in the same zone. If
  // one side took that date for universal time, the two times would differ by nine hours, far
  // beyond the five seconds allowed.
  scoped_time_zone zone("XST9"); // nine hours behind universal time
  ASSERT_TRUE(WriteFileBytes("src.bmp", "x"));
  PutEntry("pack.arh", "bits.spr", "y");
  file_stream *disk = FileOpen("src.bmp", nullptr, FILE_Anywhere);
  file_stream *entry = FileOpen("bits.spr", "pack.arh", FILE_Anywhere);
  FILETIME a = 0, b = 0;
  ASSERT_TRUE(FileGetTime(disk, &a));
  ASSERT_TRUE(FileGetTime(entry, &b));
  // Both were made just now: the entry's local date means the same moment
  // (two-second resolution, and the file may be a moment older).
  const FILETIME second = 10000000ull;
  // FILETIME counts units of 100 nanoseconds, so the limit is 50,000,000 units. Taking the smaller
  // from the larger keeps the difference from falling below zero.
  EXPECT_LT(a > b ? a - b : b - a, 5 * second);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
  FileClose(disk);
  FileClose(entry);
}

TEST(FileStream, DeleteFromDiskAndArchive) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("gone.txt", "x"));
  EXPECT_TRUE(FileDelete("GONE.txt", nullptr));
  EXPECT_FALSE(std::filesystem::exists("gone.txt"));
  // On disk a missing file makes the delete fail, unlike a missing name inside an existing archive
  // at the end of this test.
  EXPECT_FALSE(FileDelete("gone.txt", nullptr));
  PutEntry("pack.arh", "x\\y.bin", "1");
  PutEntry("pack.arh", "x\\z.bin", "2");
  EXPECT_TRUE(FileDelete("x\\y.bin", "pack.arh"));
  EXPECT_EQ(FileOpen("x\\y.bin", "pack.arh", FILE_ArchiveOnly), nullptr);
  // The second entry must survive the removal of its neighbour with its content intact.
  file_stream *s = FileOpen("x\\z.bin", "pack.arh", FILE_ArchiveOnly);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadAll(s), "2");
  FileClose(s);
  // A name that is not there is deleted all the same.
  EXPECT_TRUE(FileDelete("x\\none.bin", "pack.arh"));
}

TEST(FileNames, HelpersBuildNamesWithinTheirBuffers) {
  struct row {
    const char *dir, *name, *ext;
    // The size includes the terminating zero: 6 leaves room for the five letters of units, and 1
    // leaves only an empty string.
    std::size_t size;
    const char *expect;
  } rows[] = {
      {nullptr, "units.tls", "txt", 64, "units.txt"},
      {nullptr, "a.b.c", "d", 64, "a.d"},
      {nullptr, "lev.1\\map.lvl", "txt", 64, "lev.txt"}, // a dot in a directory cuts there
      {nullptr, "noext", "arh.x", 64, "noext.arh"},
      {nullptr, "units.tls", "txt", 6, "units"},
      {nullptr, "units.tls", "txt", 8, "units.t"},
      {nullptr, "units", "txt", 1, ""},
      {"x", "y.z", "w", 64, "x\\y.w"},
      {"data\\worlds", "level1", "arh", 64, "data\\worlds\\level1.arh"},
      {"data\\worlds", "level1", "arh", 9, "data\\wor"},
      {"dir", "level1", "arh", 10, "dir\\level"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.expect);
    char out[72];
    // The fill makes a stray write visible. The array has 72 bytes, so out[r.size] exists even
    // when the size is 64.
    std::memset(out, '#', sizeof out);
    if (r.dir) {
      EXPECT_STREQ(MakeFilePath(r.dir, r.name, r.ext, out, r.size), r.expect);
      // The overloads that return a string take no size, so they are compared only in the rows
      // where nothing is cut off.
      if (r.size == 64) {
        EXPECT_EQ(MakeFilePath(r.dir, r.name, r.ext), r.expect);
      }
    } else {
      EXPECT_STREQ(MakeFileName(r.name, r.ext, out, r.size), r.expect);
      if (r.size == 64) {
        EXPECT_EQ(MakeFileName(r.name, r.ext), r.expect);
      }
    }
    EXPECT_EQ(out[r.size], '#'); // nothing written past the buffer
  }
  EXPECT_STREQ(FileNamePart("data\\worlds\\a.lvl"), "a.lvl");
  // Only a backslash separates directories here, so a path with forward slashes comes back whole.
  EXPECT_STREQ(FileNamePart("data/worlds/a.lvl"), "data/worlds/a.lvl");
  EXPECT_STREQ(FileNamePart("a.lvl"), "a.lvl");
  // Entry names are upper case and use forward slashes whichever way the caller wrote them.
  EXPECT_EQ(MakeEntryName("data\\Scripts\\x.lua"), "DATA/SCRIPTS/X.LUA");
  // Windows-1251 Cyrillic becomes code page 866 with case kept; other high bytes a blank.
  EXPECT_EQ(MakeEntryName("\xC0\xE0\xEF\xF0\xFF\xA8"), "\x80\xA0\xAF\xE0\xEF ");
  EXPECT_EQ(MakeEntryName(nullptr), "");
}
