/*
 * Checks the nearest-neighbour table used by prediction, where each slot holds a distance and an
 * index. InsertNeighbor places a candidate among the first K slots under the empty-slot,
 * worst-slot and single-orbit rules. The helpers count, find, empty and measure those slots, and
 * slots past K are left alone throughout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/prediction/NeighborTable.h"

namespace tesmar::prediction {
namespace {

// A default slot counts as empty.
constexpr NeighborSlot kEmpty{};

struct InsertCase {
  const char* name;
  std::vector<NeighborSlot> before;
  double d;
  int i;
  int tau;
  bool singleOrbit;
  std::vector<NeighborSlot> after;
  // K defaults to 3; only the last case narrows it to 2.
  int K = 3;
};

TEST(NeighborTableTest, InsertNeighborFollowsWorstSlotTieAndOrbitRules) {
  const std::vector<InsertCase> cases = {
      {"fills the lowest empty slot",
       {{1, 10}, kEmpty, kEmpty},
       5,
       20,
       1,
       false,
       {{1, 10}, {5, 20}, kEmpty}},
      {"an equal distance never replaces",
       {{1, 10}, {3, 20}, {3, 30}},
       3,
       40,
       1,
       false,
       {{1, 10}, {3, 20}, {3, 30}}},
      {"lowest of equal worst slots is replaced",
       {{1, 10}, {3, 20}, {3, 30}},
       2,
       40,
       1,
       false,
       {{1, 10}, {2, 40}, {3, 30}}},
      {"orbit neighbour replaced when closer",
       {{1, 10}, {2, 20}, {9, 30}},
       0.5,
       12,
       1,
       true,
       {{0.5, 12}, {2, 20}, {9, 30}}},
      {"orbit candidate never takes the worst slot",
       {{1, 10}, {2, 20}, {9, 30}},
       1.5,
       11,
       1,
       true,
       {{1, 10}, {2, 20}, {9, 30}}},
      {"three delays apart is another orbit",
       {{1, 10}, {2, 20}, {9, 30}},
       5,
       13,
       1,
       true,
       {{1, 10}, {2, 20}, {5, 13}}},
      {"orbit width scales with the delay",
       {{1, 10}, {2, 20}, {9, 30}},
       5,
       15,
       2,
       true,
       {{1, 10}, {2, 20}, {9, 30}}},
      {"first orbit slot in slot order",
       {{4, 10}, {1, 12}, kEmpty},
       2,
       11,
       1,
       true,
       {{2, 11}, {1, 12}, kEmpty}},
      {"without the rule the worst slot is taken",
       {{1, 10}, {2, 20}, {9, 30}},
       1.5,
       11,
       1,
       false,
       {{1, 10}, {2, 20}, {1.5, 11}}},
      {"slots beyond K are not looked at",
       {{1, 10}, {2, 20}, {0.1, 14}},
       1.5,
       15,
       1,
       true,
       {{1, 10}, {1.5, 15}, {0.1, 14}},
       2},
  };
  // A candidate fills the lowest empty slot. Otherwise it replaces the lowest of the
  // largest-distance slots, and only when strictly closer. With singleOrbit, a candidate less than
  // three delays from a slot's index (12 against 10 at delay 1) may only replace the first such
  // slot, and only when closer; otherwise it is dropped.
  for (const auto& c : cases) {
    auto table = c.before;
    // InsertNeighbor changes the copied table in place.
    InsertNeighbor(table, c.K, c.d, c.i, c.tau, c.singleOrbit);
    EXPECT_EQ(table, c.after) << c.name;
  }
}

TEST(NeighborTableTest, FilledEmptyAndBandwidth) {
  const std::vector<NeighborSlot> partly = {{1, 10}, {3, 20}, kEmpty, {2, 5}};
  EXPECT_EQ(FilledSlots(partly, 4), 2);
  // Counting only the first two slots gives 2.
  EXPECT_EQ(FilledSlots(partly, 2), 2);
  EXPECT_TRUE(HasEmptySlot(partly, 3));
  // The empty slot is slot 2, so it is found with K 3 and missed with K 2.
  EXPECT_FALSE(HasEmptySlot(partly, 2));

  const std::vector<NeighborSlot> full = {{1, 10}, {3, 20}, {2, 30}, {2, 40}};
  EXPECT_EQ(Bandwidth(full, 4), 3);
  EXPECT_EQ(Bandwidth(full, 1), 0);                  // a single neighbour
  EXPECT_EQ(Bandwidth({full.data() + 2, 2}, 2), 0);  // all equal

  std::vector<NeighborSlot> table = full;
  // Emptying the first three slots leaves the fourth one as it was.
  EmptySlots(table, 3);
  EXPECT_EQ(FilledSlots(table, 4), 0);
  EXPECT_EQ(table[3], (NeighborSlot{2, 40}));
}

}  // namespace
}  // namespace tesmar::prediction
