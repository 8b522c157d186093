/*
 * Exercises archive, which reads and rewrites zip files, the registry through which streams share
 * an open archive, and the conversion of stored entry times. Inputs come from Build or from
 * Python's zipfile and are often damaged on purpose. Created, written and deleted entries stay
 * pending until Flush, which writes a temporary file before the old archive gives way, so many
 * tests compare the file's bytes before and after. Results are read back by archive itself, by
 * Python and by a walk over the raw records. Hooks that make writes fail belong to the whole
 * process and must be cleared after use.
 */
#include "engine/files/archive.h"
#include "engine/files/archive_registry.h"
#include "engine/files/file_stream.h"
#include "platform/host_file.h"
#include "tests/engine/files/zip_fixture.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::ReadFileBytes;
using testing_support::scoped_cwd;
using testing_support::temp_dir;
using testing_support::WriteFileBytes;
using zip_fixture::Build;
using zip_fixture::item;
using zip_fixture::PythonListing;

namespace {

// The entry's data through a working copy, or "<none>".
std::string Read(archive &a, const char *name) {
  // The working copy made here is not closed. It stays open in the archive, and the next Flush
  // stores it again even though it was only read.
  archive_entry *e = a.OpenEntry(name);
  if (!e) return "<none>";
  std::string out(e->UncompressedSize, '\0');
  if (a.ReadEntry(e, out.data(), e->UncompressedSize) != e->UncompressedSize) return "<short>";
  return out;
}

// Lists the names in directory order. An entry that is still pending is not among them, so a
// failed Flush leaves the result unchanged.
std::string Names(const archive &a) {
  std::string out;
  for (const archive_entry *e = a.FirstEntry(); e; e = e->Next)
    out += e->Name + ";";
  return out;
}

std::string Hex(const std::string &s) {
  static const char *digits = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned, because a negative char would give a negative index into the
  // digits. The letter A (0x41) becomes 41, the form PythonListing uses for data.
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The same seed gives the same bytes on each run. They serve where data must not shrink when
// packed, which keeps its size in the file predictable.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char &c : out)
    c = static_cast<char>(gen());
  return out;
}

// An ASSERT here leaves only this helper, so the calling test goes on after a failure. The deflate
// argument is a request: data that does not shrink is stored as it is.
void Create(archive &a, const char *name, const std::string &data, bool deflate = true) {
  archive_entry *e = a.CreateEntry(name, 0, deflate);
  ASSERT_NE(e, nullptr) << name;
  ASSERT_TRUE(a.WriteEntry(e, data.data(), static_cast<unsigned>(data.size())));
}

// The archive's file is exactly its records one after another: local
// headers with their data from offset 0, the central directory, the end
// record and its comment; no stray bytes anywhere.
void ExpectTightLayout(const std::string &bytes) {
  auto u16 = [&](std::size_t at) {
    // Values are little-endian. The cast to uint8_t comes first, because a signed char above 0x7F
    // would spread its sign over the upper bits.
    return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // An end record without a comment takes 22 bytes, so a shorter file is given up here before the
  // lambdas index into it.
  ASSERT_GE(bytes.size(), 22u);
  std::size_t pos = 0;
  // A local header has 30 fixed bytes, followed by name, extra field and packed data, whose
  // lengths stand at 26, 28 and 18. The walk needs the packed size in the header itself.
  while (u32(pos) == 0x04034B50)
    pos += 30 + u16(pos + 26) + u16(pos + 28) + u32(pos + 18);
  std::size_t dirOffset = pos;
  // A directory row has 46 fixed bytes plus name, extra field and comment. For one stored entry A
  // holding one byte, without extra fields or comments, the walk reaches 32, then 79, and the file
  // ends at 101.
  while (pos + 46 <= bytes.size() && u32(pos) == 0x02014B50)
    pos += 46 + u16(pos + 28) + u16(pos + 30) + u16(pos + 32);
  ASSERT_EQ(u32(pos), 0x06054B50u);
  EXPECT_EQ(u32(pos + 16), dirOffset);
  EXPECT_EQ(u32(pos + 12), pos - dirOffset);
  EXPECT_EQ(pos + 22 + u16(pos + 20), bytes.size());
}

} // namespace

TEST(ArchiveRead, StoredAndDeflatedEntriesFromPython) {
  temp_dir dir;
  std::string path = dir.File("py.zip");
  std::string out = zip_fixture::RunPython(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('PLAIN.TXT', 'stored text', compress_type=zipfile.ZIP_STORED)
    z.writestr('DIR/', '')
    z.writestr('DIR/PACKED.BIN', 'abc' * 5000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('EMPTY.BIN', '', compress_type=zipfile.ZIP_DEFLATED)
    z.comment = b'x' * 60000
)",
                                           path);
  // Without this stop a failed Python run would look like an archive that cannot be read.
  ASSERT_NE(out, "<failed>");
  archive a(path.c_str());
  EXPECT_EQ(Names(a), "PLAIN.TXT;DIR/PACKED.BIN;EMPTY.BIN;"); // the directory row is skipped
  EXPECT_EQ(Read(a, "PLAIN.TXT"), "stored text");
  std::string abc;
  for (int i = 0; i < 5000; ++i)
    abc += "abc";
  EXPECT_EQ(Read(a, "DIR/PACKED.BIN"), abc);
  EXPECT_EQ(Read(a, "EMPTY.BIN"), "");
  // The long comment puts the end record 60022 bytes before the end of the file, so a search near
  // the end alone would not find it.
  EXPECT_EQ(a.Comment(), std::string(60000, 'x'));
  EXPECT_EQ(Read(a, "plain.txt"), "<none>"); // names compare exactly

  // A rewrite keeps the long comment and every entry.
  Create(a, "NEW.TXT", "new");
  // The entries read above are still open as working copies, so this flush stores them again along
  // with the new one.
  ASSERT_TRUE(a.Flush());
  EXPECT_EQ(PythonListing(path), "PLAIN.TXT=" + Hex("stored text") + "\nDIR/PACKED.BIN=" + Hex(abc) +
                                     "\nEMPTY.BIN=\nNEW.TXT=" + Hex("new") + "\ncomment=60000\n");
  ExpectTightLayout(ReadFileBytes(path));
}

TEST(ArchiveRead, DirectoryVariants) {
  item a{"A.TXT", "first a"}, b{"B.TXT", "bee", true}, a2{"A.TXT", "second a"};
  item dirRow{"SUB/", ""};
  // Where no entry A.TXT is to be found, aData is what Read returns for that. The garbage and the
  // junk comment consist of P, the first byte of zip signatures, so nearly any position looks like
  // the start of a record.
  struct row {
    const char *what;
    std::string bytes;
    std::string names;
    std::string aData;
  } rows[] = {
      {"only local headers", Build({a, b}, "", false), "A.TXT;B.TXT;", "first a"},
      {"duplicate names: the later wins", Build({a, b, a2}), "A.TXT;B.TXT;", "second a"},
      {"a directory entry", Build({dirRow, a}), "A.TXT;", "first a"},
      {"an empty archive", Build({}), "", "<none>"},
      {"an empty file", "", "", "<none>"},
      {"garbage", std::string(5000, 'P'), "", "<none>"},
      {"a comment holding junk", Build({a}, std::string(3000, '\x50')), "A.TXT;", "first a"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir dir;
    std::string path = dir.File("t.zip");
    ASSERT_TRUE(WriteFileBytes(path, r.bytes));
    archive ar(path.c_str());
    EXPECT_EQ(Names(ar), r.names);
    EXPECT_EQ(Read(ar, "A.TXT"), r.aData);
  }
}

TEST(ArchiveRead, CorruptEntriesFailToOpen) {
  std::string text = "some text that deflates, some text that deflates, some text";
  // This entry follows the bad one in the archive and must still open, so damage in one entry may
  // not spoil its neighbours.
  item good{"GOOD.TXT", "fine", true};
  // The lambdas make an ordinary item and then overwrite header values, so the failure comes from
  // a header that disagrees with the data.
  struct row {
    const char *what;
    item bad;
  } rows[] = {
      {"bad CRC, stored",
       [] {
         item i{"BAD", "data"};
         i.Crc = 1234;
         return i;
       }()},
      {"bad CRC, deflated",
       [&] {
         item i{"BAD", text, true};
         i.Crc = 1234;
         return i;
       }()},
      {"stored sizes differ",
       [] {
         item i{"BAD", "data"};
         // Stored data has the same size packed and unpacked, so 4 packed bytes and a size of 3
         // contradict each other.
         i.Uncompressed = 3;
         return i;
       }()},
      {"inflate ends before the size",
       [&] {
         item i{"BAD", text, true};
         // The text has 59 characters, so the stream ends long before 200. In the next row it
         // still has output left after 10.
         i.Uncompressed = 200;
         return i;
       }()},
      {"inflate goes past the size",
       [&] {
         item i{"BAD", text, true};
         i.Uncompressed = 10;
         return i;
       }()},
      {"packed size beyond the file",
       [&] {
         item i{"BAD", text, true};
         // One gibibyte lies far beyond the end of this small file, so the size has to be checked
         // against the file before it is used.
         i.Compressed = 1u << 30;
         return i;
       }()},
      {"impossible ratio",
       [] {
         item i{"BAD", "data"};
         i.Deflate = true;
         // Deflate cannot expand data much beyond a thousandfold, so a few packed bytes cannot
         // yield almost 4 GiB. The entry can be refused without reserving that memory.
         i.Uncompressed = 0xFFFFFFF0u;
         return i;
       }()},
      {"encrypted",
       [] {
         item i{"BAD", "data"};
         // Bit 0 of a zip entry's flags marks it as encrypted.
         i.Flags = 1;
         return i;
       }()},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir dir;
    std::string path = dir.File("t.zip");
    ASSERT_TRUE(WriteFileBytes(path, Build({r.bad, good})));
    archive a(path.c_str());
    EXPECT_EQ(Read(a, "BAD"), "<none>");
    EXPECT_EQ(Read(a, "GOOD.TXT"), "fine");
  }
}

TEST(ArchiveRead, DamagedArchivesNeverCrashNorYieldWrongData) {
  std::string one(3000, 'o');
  std::string bytes = Build({{"ONE.TXT", one, true}, {"TWO.TXT", "two"}, {"THREE", "3"}}, "note");
  temp_dir dir;
  std::string path = dir.File("t.zip");
  std::mt19937 gen(11);
  for (int round = 0; round < 150; ++round) {
    std::string damaged = bytes;
    // Between one and four bytes are overwritten, as round % 4 runs from 0 to 3. The fixed seed
    // makes a failing round repeatable.
    for (int k = 0; k < 1 + round % 4; ++k)
      damaged[gen() % damaged.size()] = static_cast<char>(gen());
    ASSERT_TRUE(WriteFileBytes(path, damaged));
    archive a(path.c_str());
    // Damage may make an entry unreadable, but one that opens must have its original data. The
    // third allowed result, wrong data, is what the CRC check has to prevent.
    std::string got[3] = {Read(a, "ONE.TXT"), Read(a, "TWO.TXT"), Read(a, "THREE")};
    EXPECT_TRUE(got[0] == "<none>" || got[0] == one) << round;
    EXPECT_TRUE(got[1] == "<none>" || got[1] == "two") << round;
    EXPECT_TRUE(got[2] == "<none>" || got[2] == "3") << round;
    // A rewrite either succeeds with readable entries or leaves the file.
    Create(a, "NEW", "new");
    // Both outcomes are allowed, but nothing in between: a refused rewrite leaves the damaged
    // bytes exactly as they were, and a completed one must be readable by a fresh archive.
    if (!a.Flush()) {
      EXPECT_EQ(ReadFileBytes(path), damaged) << round;
    } else {
      archive again(path.c_str());
      EXPECT_EQ(Read(again, "NEW"), "new") << round;
    }
  }
}

TEST(ArchiveRead, TruncatedArchivesNeverCrash) {
  std::string bytes = Build({{"ONE.TXT", "one one one one", true}, {"TWO.TXT", "two"}}, "comment");
  temp_dir dir;
  std::string path = dir.File("t.zip");
  // The cut falls at each length from 0 to one byte short of the whole. Once the directory is
  // gone, entries can still be found through their local headers, so either result is accepted.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ASSERT_TRUE(WriteFileBytes(path, bytes.substr(0, n)));
    archive a(path.c_str());
    std::string one = Read(a, "ONE.TXT"), two = Read(a, "TWO.TXT");
    EXPECT_TRUE(one == "<none>" || one == "one one one one") << n;
    EXPECT_TRUE(two == "<none>" || two == "two") << n;
  }
}

TEST(ArchiveRead, MissingArchiveIsCreatedEmpty) {
  temp_dir dir;
  std::string path = dir.File("new.arh");
  {
    // Constructing the archive is enough to create the file, with no Flush and no bytes written.
    archive a(path.c_str());
    EXPECT_EQ(a.EntryCount(), 0u);
  }
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // A name that exists but is no file is not replaced either.
  std::filesystem::create_directory(dir.File("folder.arh"));
  archive a(dir.File("folder.arh").c_str());
  Create(a, "B", "b");
  EXPECT_FALSE(a.Flush());
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.arh")));
}

TEST(ArchiveRead, UnreadableArchiveIsNeverTruncated) {
  // The superuser can read the file whatever its mode, so the failure this test needs would not
  // occur.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  temp_dir dir;
  std::string locked = dir.File("locked.arh");
  std::string bytes = Build({{"A", "a"}});
  ASSERT_TRUE(WriteFileBytes(locked, bytes));
  // Mode 0200 lets the owner write but not read. Opening for reading fails although the file
  // exists, and taking that for a file that is not there would overwrite it.
  chmod(locked.c_str(), 0200);
  {
    archive a(locked.c_str());
    Create(a, "B", "b");
    EXPECT_FALSE(a.Flush());
  }
  chmod(locked.c_str(), 0600);
  EXPECT_EQ(ReadFileBytes(locked), bytes);
}

TEST(ArchiveWrite, CreateReplaceDeleteReadBackByBothReaders) {
  temp_dir dir;
  std::string path = dir.File("w.arh");
  std::string noise = RandomBytes(100, 1);
  std::string text(3000, 't');
  {
    // This archive is gone before the next one opens the path, so the second block sees only what
    // reached the disk.
    archive a(path.c_str());
    Create(a, "KEEP.TXT", "keep");
    Create(a, "OLD.TXT", "old data");
    Create(a, "GONE.TXT", "gone");
    ASSERT_TRUE(a.Flush());
  }
  {
    archive a(path.c_str());
    EXPECT_EQ(Names(a), "KEEP.TXT;OLD.TXT;GONE.TXT;");
    Create(a, "NOISE.BIN", noise);
    Create(a, "TEXT.TXT", text);
    // Creating a name that the file already has replaces that entry, as long as no copy of it is
    // open or waiting to be deleted.
    Create(a, "OLD.TXT", "new data");
    EXPECT_TRUE(a.DeleteEntry("GONE.TXT"));
    EXPECT_TRUE(a.DeleteEntry("NEVER.TXT")); // a name that is not there
    ASSERT_TRUE(a.Flush());
    // The replaced entry moves to the end of the directory.
    EXPECT_EQ(Names(a), "KEEP.TXT;NOISE.BIN;TEXT.TXT;OLD.TXT;");
    EXPECT_EQ(a.FindEntry("NOISE.BIN")->Method, ZIP_Stored); // random bytes do not shrink
    EXPECT_EQ(a.FindEntry("TEXT.TXT")->Method, ZIP_Deflated);
    EXPECT_EQ(Read(a, "OLD.TXT"), "new data");
  }
  archive again(path.c_str());
  EXPECT_EQ(Names(again), "KEEP.TXT;NOISE.BIN;TEXT.TXT;OLD.TXT;");
  EXPECT_EQ(Read(again, "NOISE.BIN"), noise);
  EXPECT_EQ(PythonListing(path), "KEEP.TXT=" + Hex("keep") + "\nNOISE.BIN=" + Hex(noise) +
                                     "\nTEXT.TXT=" + Hex(text) + "\nOLD.TXT=" + Hex("new data") + "\n");
  ExpectTightLayout(ReadFileBytes(path));
  // The rewrite goes through this temporary name, and nothing may be left under it after a
  // success.
  EXPECT_FALSE(std::filesystem::exists(path + ".$qz$.tmp"));
}

TEST(ArchiveWrite, DeletingAMissingNameRewritesTheSameEntries) {
  temp_dir dir;
  std::string path = dir.File("w.arh");
  std::string bytes = Build({{"A", "alpha", true}, {"B", "beta"}}, "note");
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  archive a(path.c_str());
  // Deleting an unknown name succeeds and still counts as a pending change, so the Flush below
  // really rewrites the file.
  EXPECT_TRUE(a.DeleteEntry("C"));
  ASSERT_TRUE(a.Flush());
  // Equal bytes mean that the entries, their order and the archive comment all come through a
  // rewrite unaltered.
  EXPECT_EQ(ReadFileBytes(path), bytes);
  EXPECT_TRUE(a.Flush()); // nothing pending
}

TEST(ArchiveWrite, PendingChangeRules) {
  temp_dir dir;
  std::string path = dir.File("w.arh");
  ASSERT_TRUE(WriteFileBytes(path, Build({{"A", "alpha"}, {"B", "beta"}})));
  archive a(path.c_str());
  EXPECT_NE(a.CreateEntry("NEW", 0, true), nullptr);
  EXPECT_EQ(a.CreateEntry("NEW", 0, true), nullptr); // one pending new entry per name
  EXPECT_EQ(a.OpenEntry("NEW"), nullptr);            // not in the file yet
  EXPECT_TRUE(a.DeleteEntry("A"));
  EXPECT_FALSE(a.DeleteEntry("A"));
  EXPECT_EQ(a.OpenEntry("A"), nullptr);
  // A name whose deletion is pending cannot be created again before the flush, just as it can be
  // neither opened nor deleted twice.
  EXPECT_EQ(a.CreateEntry("A", 0, true), nullptr);
  archive_entry *b1 = a.OpenEntry("B");
  archive_entry *b2 = a.OpenEntry("B"); // a second working copy while the first is open
  ASSERT_TRUE(b1 && b2 && b1 != b2);
  // Open working copies also block the creation of an entry with their name.
  EXPECT_EQ(a.CreateEntry("B", 0, true), nullptr);
  ASSERT_TRUE(a.SeekEntry(b1, 0));
  // Only b1 is written. At the flush it must win over b2, which still holds the old data.
  ASSERT_TRUE(a.WriteEntry(b1, "BETA", 4));
  ASSERT_TRUE(a.Flush());
  EXPECT_EQ(Names(a), "NEW;B;"); // the written copy is the one stored
  EXPECT_EQ(Read(a, "B"), "BETA");
  // NEW was created but never written, so it is stored as an entry with no data.
  EXPECT_EQ(PythonListing(path), "NEW=\nB=" + Hex("BETA") + "\n");
}

// Working copies hold their data in various ways (as read, grown by writes);
// each is stored, read back and released whole across flushes.
TEST(ArchiveWrite, WorkingCopiesGrowAndStoreAcrossFlushes) {
  temp_dir dir;
  std::string path = dir.File("w.arh");
  std::string big = RandomBytes(70000, 5);
  ASSERT_TRUE(WriteFileBytes(path, Build({{"GROW", "abc", true}, {"SAME", "same"}, {"BIG", big, true}})));
  archive a(path.c_str());
  archive_entry *grow = a.OpenEntry("GROW");
  ASSERT_NE(grow, nullptr);
  // Writing 5 bytes from offset 2 overwrites the c and extends the entry from 3 to 7 bytes, giving
  // abCDEFG.
  ASSERT_TRUE(a.SeekEntry(grow, 2));
  ASSERT_TRUE(a.WriteEntry(grow, "CDEFG", 5)); // past the end: the data moves
  EXPECT_EQ(grow->UncompressedSize, 7u);
  archive_entry *same = a.OpenEntry("SAME"); // read, never written
  ASSERT_NE(same, nullptr);
  ASSERT_TRUE(a.Flush());
  EXPECT_EQ(Read(a, "GROW"), "abCDEFG");
  EXPECT_EQ(Read(a, "SAME"), "same");
  EXPECT_EQ(Read(a, "BIG"), big);
  ASSERT_TRUE(a.Flush()); // the copies just read are stored again
  EXPECT_EQ(Names(a), "GROW;SAME;BIG;");
  std::string listing = PythonListing(path);
  // Compared inside EXPECT_TRUE with a shortened message, because the hex text of BIG alone has
  // 140000 characters and would flood the output.
  EXPECT_TRUE(listing == "GROW=" + Hex("abCDEFG") + "\nSAME=" + Hex("same") + "\nBIG=" + Hex(big) + "\n")
      << listing.substr(0, 200);
}

TEST(ArchiveWrite, DataDescriptorArchiveReadsButIsNotRewritten) {
  temp_dir dir;
  std::string path = dir.File("dd.zip");
  item i{"DD.TXT", "described data described data", true};
  // With a data descriptor the sizes and the CRC follow the entry's data. The directory holds them
  // as well, so reading works.
  i.Descriptor = true;
  std::string bytes = Build({i, {"PLAIN", "plain"}});
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  archive a(path.c_str());
  EXPECT_EQ(Read(a, "DD.TXT"), "described data described data");
  Create(a, "NEW", "new");
  // One such entry is enough to refuse the whole rewrite, even though the pending change concerns
  // another name. The file must keep its bytes.
  EXPECT_FALSE(a.Flush());
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

namespace {
// The number of writes that still succeed. Both hooks count it down, so it has to be set before
// either of them is installed.
int WritesLeft = 0;
// With WritesLeft at 1 the first write passes and the second fails. The count keeps falling, so
// later writes fail too.
bool FailAfterSomeWrites(int, std::size_t) {
  return WritesLeft-- > 0;
}
bool KillAfterSomeWrites(int, std::size_t) {
  // SIGKILL cannot be caught, so no destructor and no cleanup runs, and the rewrite stops wherever
  // it happens to be.
  if (WritesLeft-- <= 0) raise(SIGKILL);
  return true;
}
} // namespace

TEST(ArchiveWrite, FailureOrKillDuringRewriteKeepsTheOldArchive) {
  temp_dir dir;
  std::string path = dir.File("w.arh");
  std::string big = RandomBytes(300000, 7); // several buffered writes
  std::string bytes = Build({{"A", big}, {"B", "beta"}});
  ASSERT_TRUE(WriteFileBytes(path, bytes));
  // The rewrite is broken off at its first, second and fourth write, so before any data as well as
  // in the middle of it.
  for (int after : {0, 1, 3}) {
    SCOPED_TRACE(after);
    {
      archive a(path.c_str());
      Create(a, "C", big.substr(0, 100000), false);
      WritesLeft = after;
      platform::SetHostWriteHook(FailAfterSomeWrites);
      EXPECT_FALSE(a.Flush());
      // The hook is cleared before the checks, so that it cannot affect anything later in this
      // process.
      platform::SetHostWriteHook(nullptr);
      EXPECT_EQ(ReadFileBytes(path), bytes);
      EXPECT_FALSE(std::filesystem::exists(path + ".$qz$.tmp"));
      EXPECT_EQ(Names(a), "A;B;"); // the lists are as they were
    }
    // The kill ends the process it happens in, so it is left to a child that works on the same
    // file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      archive a(path.c_str());
      // The child makes the calls without test macros, because a failure recorded in its copy of
      // the test runner would never reach the parent.
      archive_entry *e = a.CreateEntry("C", 0, false);
      a.WriteEntry(e, big.data(), 100000);
      WritesLeft = after;
      platform::SetHostWriteHook(KillAfterSomeWrites);
      a.Flush();
      // Reached only if no kill came. The parent then sees a normal exit and fails at WIFSIGNALED.
      // Using _exit keeps the child from running the exit handlers it inherited from the test
      // runner.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The killed process could not remove its temporary file, but the archive under its own name
    // must still be the old one, byte for byte.
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
  // A stale temporary file from the kill does not stand in the way.
  archive a(path.c_str());
  Create(a, "C", "c");
  ASSERT_TRUE(a.Flush());
  EXPECT_EQ(Read(a, "A"), big);
  EXPECT_EQ(Read(a, "C"), "c");
}

TEST(ArchiveRegistry, ReferenceCounts) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  EXPECT_FALSE(RegisterArchive(nullptr));
  EXPECT_FALSE(UnregisterArchive("data.arh"));
  ASSERT_TRUE(RegisterArchive("data.arh"));
  ASSERT_TRUE(RegisterArchive("data.arh"));
  EXPECT_EQ(ArchiveReferences("data.arh"), 2);
  EXPECT_EQ(ArchiveReferences("DATA.ARH"), 0); // rows are found by their exact name
  file_stream *s = FileCreate("x.txt", "data.arh", FILE_ArchiveOnly);
  ASSERT_NE(s, nullptr);
  // A stream holds a reference of its own beside the two registrations, which is why the archive
  // outlives both calls that follow.
  EXPECT_EQ(ArchiveReferences("data.arh"), 3);
  // The result says whether the archive was closed, not whether a reference was given up. Both
  // calls return false, yet the count falls from 3 to 1.
  EXPECT_FALSE(UnregisterArchive("data.arh"));
  EXPECT_FALSE(UnregisterArchive("data.arh"));
  EXPECT_EQ(ArchiveReferences("data.arh"), 1);
  ASSERT_TRUE(FileWrite(s, "x", 1));
  EXPECT_TRUE(FileClose(s)); // the last reference: the archive closes
  // The registry object exists only while it has rows, so it disappears with the last archive.
  EXPECT_EQ(TheArchiveRegistry, nullptr);
  // The write reached the file before it closed.
  archive a("data.arh");
  // The stream was created as x.txt but the entry is stored as X.TXT. The file functions change
  // names to capitals, while archive itself compares them exactly.
  EXPECT_EQ(Read(a, "X.TXT"), "x");
}

TEST(ArchiveRegistry, EntryStaysOpenableAndReadableAcrossFlushes) {
  temp_dir dir;
  scoped_cwd cwd(dir.Path());
  ASSERT_TRUE(WriteFileBytes("data.arh", Build({{"FONT.FNT", "glyphs", true}, {"OTHER", "o"}})));
  ASSERT_TRUE(RegisterArchive("data.arh"));
  // Two streams on the same entry, opened with different spellings, get separate working copies
  // with their own position and data.
  file_stream *first = FileOpen("font.fnt", "data.arh", FILE_ArchiveOnly);
  file_stream *second = FileOpen("Font.Fnt", "data.arh", FILE_ArchiveOnly);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Another stream flushes the archive while both are open.
  file_stream *w = FileCreate("new.bin", "data.arh", FILE_ArchiveOnly);
  ASSERT_TRUE(FileWrite(w, "n", 1));
  // Closing the written stream flushes the archive, which replaces the file under the two streams
  // that are still open. Their copies must not depend on the old one.
  ASSERT_TRUE(FileClose(w));
  char buf[6];
  ASSERT_TRUE(FileRead(first, buf, 6));
  EXPECT_EQ(std::string(buf, 6), "glyphs");
  // A copy written after the flush is stored when its stream closes.
  ASSERT_TRUE(FileSeek(second, 0));
  // Six bytes over six, so the size stays the same. The first stream only reads, and closing it
  // before the second must not put the old data in place of the written copy.
  ASSERT_TRUE(FileWrite(second, "GLYPHS", 6));
  EXPECT_TRUE(FileClose(first));
  EXPECT_TRUE(FileClose(second));
  // Both streams have given up their references, so this is the last one and the call reports that
  // the archive closed.
  EXPECT_TRUE(UnregisterArchive("data.arh"));
  archive a("data.arh");
  EXPECT_EQ(Read(a, "FONT.FNT"), "GLYPHS");
  EXPECT_EQ(Read(a, "NEW.BIN"), "n");
  EXPECT_EQ(Read(a, "OTHER"), "o");
}

TEST(ArchiveTime, StoredDateConvertsWithMonthFromZero) {
  // The year since 1980 starts at bit 9 and the month at bit 5, with the day below. date(40, 0, 1)
  // is 20481 and stands for the first of January 2020.
  auto date = [](int years, int month, int day) { return std::uint16_t(years * 512 + month * 32 + day); };
  // The expected month counts from 1, while the stored one counts from 0. Stored 12 and 15 are
  // both held at December, and a stored day of 0 becomes 1.
  struct row {
    std::uint16_t date;
    int year, month, day;
  } rows[] = {
      {date(40, 0, 1), 2020, 1, 1}, // stored 0 is January
      {date(40, 11, 31), 2020, 12, 31},
      {date(40, 12, 31), 2020, 12, 31}, // another tool's December
      {date(40, 15, 0), 2020, 12, 1},   // out of range fields stay in range
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.date);
    // The time packs hour 13, minute 14 and 15 units of two seconds, which is why 30 seconds are
    // expected.
    EXPECT_EQ(EntryFileTime(std::uint16_t(13 * 2048 + 14 * 32 + 15), r.date),
              platform::FileTimeFromLocalDate(r.year, r.month, r.day, 13, 14, 30));
  }
  std::uint16_t t, d;
  EntryTimeNow(&t, &d);
  platform::host_local_time now = platform::HostLocalTime();
  // The current month is written counting from 0 as well, so that an entry made here reads back
  // with the right date.
  EXPECT_EQ((d >> 5) & 15, now.Month - 1);
  EXPECT_EQ(d >> 9, now.Year - 1980);
}
