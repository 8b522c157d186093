/*
 * Tests entry_index, which finds archive entries by name and is handed raw pointers. The entries
 * helper owns the objects, so it is declared before the index that points to them. One test checks
 * exact matching on a few names; the other toggles random members and compares the index with a
 * std::map.
 */
#include "engine/files/archive.h"
#include "engine/files/entry_index.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct entries {
  explicit entries(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      All.push_back(std::make_unique<archive_entry>());
      // The number i at the end keeps names unique, while the directory part varies: i = 1 gives
      // DATA/919/E1.BIN and i = 2 gives DATA/838/E2.BIN.
      All.back()->Name = "DATA/" + std::to_string(i * 7919 % 1000) + "/E" + std::to_string(i) + ".BIN";
    }
  }
  std::vector<std::unique_ptr<archive_entry>> All;
};

} // namespace

TEST(EntryIndex, FindsExactNamesOnly) {
  entries e(3);
  e.All[1]->Name = "UNITS/TANK.SPR";
  e.All[2]->Name = "";
  entry_index index;
  EXPECT_EQ(index.Find("UNITS/TANK.SPR"), nullptr); // empty index
  for (auto &p : e.All)
    ASSERT_TRUE(index.Insert(p.get()));
  EXPECT_EQ(index.Find("UNITS/TANK.SPR"), e.All[1].get());
  EXPECT_EQ(index.Find(""), e.All[2].get());
  for (const char *missing : {"units/tank.spr", "UNITS/TANK.SP", "UNITS/TANK.SPRX", "UNITS\\TANK.SPR"})
    EXPECT_EQ(index.Find(missing), nullptr) << missing;
  // Names with the same bytes up to a zero byte are still different names.
  std::string withZero("UNITS/TANK.SPR\0X", 16);
  EXPECT_EQ(index.Find(withZero), nullptr);
}

// Random inserts and erases against a plain map: every member stays
// findable through growth, clusters and wrap-around, and no erased one is.
TEST(EntryIndex, AgreesWithAMapThroughInsertsAndErases) {
  entries e(600);
  std::mt19937 gen(11);
  // 700 is more than the 600 entries, so both a reserved and an unreserved start are covered.
  for (std::size_t reserve : {0u, 700u}) {
    entry_index index;
    index.Reserve(reserve);
    std::map<std::string, archive_entry *> model;
    for (int step = 0; step < 20000; ++step) {
      // The first 5000 steps toggle just 40 names, so erases and reinserts are frequent; later
      // steps draw on all 600.
      archive_entry *p = e.All[gen() % (step < 5000 ? 40 : e.All.size())].get();
      if (model.count(p->Name)) {
        index.Erase(p->Name);
        model.erase(p->Name);
      } else {
        ASSERT_TRUE(index.Insert(p));
        model[p->Name] = p;
      }
      ASSERT_EQ(index.Count(), model.size());
      if (step % 97 == 0) {
        for (auto &q : e.All) {
          auto it = model.find(q->Name);
          ASSERT_EQ(index.Find(q->Name), it == model.end() ? nullptr : it->second) << "step " << step;
        }
      }
    }
    index.Erase("NOT/THERE");
    EXPECT_EQ(index.Count(), model.size());
    index.Clear();
    EXPECT_EQ(index.Find(e.All[0]->Name), nullptr);
    EXPECT_EQ(index.Count(), 0u);
  }
}
