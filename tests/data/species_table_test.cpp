// The working species table: order, elimination marks and compaction.
#include <memory>

#include "data_fixtures.h"

namespace specx::testing {
namespace {

// A table of `count` species in slots 1..count, slot k named "SPECIES k" with code k.
std::unique_ptr<SpeciesTable> table_of(int count) {
  auto table = std::make_unique<SpeciesTable>();
  for (int slot = 1; slot <= count; ++slot) {
    std::string name = padded("SPECIES " + std::to_string(slot), NAME_LENGTH);
    std::memcpy(table->name[slot], name.data(), NAME_LENGTH);
    table->table_code[slot] = static_cast<int16_t>(slot);
    append_species(*table);
  }
  reset_order(*table);
  return table;
}

std::vector<int> order_of(const SpeciesTable& table) {
  return std::vector<int>(table.order + 1, table.order + 1 + table.count);
}

TEST(SpeciesTable, AppendAndResetOrder) {
  auto table = table_of(4);
  EXPECT_EQ(table->count, 4);
  table->order[1] = 3;
  table->order[3] = 1;
  reset_order(*table);
  EXPECT_EQ(order_of(*table), (std::vector<int>{1, 2, 3, 4}));
}

TEST(SpeciesTable, AppendNeverGrowsBeyondTheLastSlot) {
  auto table = table_of(MAX_SPECIES);
  append_species(*table);
  EXPECT_EQ(table->count, MAX_SPECIES);
}

TEST(SpeciesTable, CompactionDropsTheMarkedAndFillsGapsFromTheEnd) {
  const struct {
    const char* what;
    std::vector<int16_t> marks;   // positions, marked one after the other
    std::vector<int> order;       // slots left, position by position
  } cases[] = {
      // Position 2 receives the species of position 5; position 4 becomes the end.
      {"positions 2 and 4 of 5", {2, 4}, {1, 5, 3}},
      {"every position", {1, 2, 3, 4, 5}, {}},
      {"the same position twice", {3, 3}, {1, 2, 5, 4}},
      {"no mark", {}, {1, 2, 3, 4, 5}},
      {"the first", {1}, {5, 2, 3, 4}},
      {"the last", {5}, {1, 2, 3, 4}},
      {"the last two", {4, 5}, {1, 2, 3}},
      {"positions outside the list", {0, 6, -1}, {1, 2, 3, 4, 5}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    auto table = table_of(5);
    for (int16_t position : test.marks) mark_eliminated(*table, position);
    compact_list(*table);
    EXPECT_EQ(order_of(*table), test.order);
  }
}

TEST(SpeciesTable, MarksNameSlotsThroughTheOrderAndDataNeverMove) {
  auto table = table_of(4);
  int16_t permuted[] = {0, 4, 2, 1, 3};
  std::memcpy(table->order, permuted, sizeof permuted);
  mark_eliminated(*table, 1);   // slot 4
  EXPECT_EQ(table->table_code[4], 0);
  EXPECT_EQ(table->table_code[1], 1);
  compact_list(*table);
  EXPECT_EQ(order_of(*table), (std::vector<int>{3, 2, 1}));
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(std::string(table->name[slot], NAME_LENGTH),
              padded("SPECIES " + std::to_string(slot), NAME_LENGTH));
  }
}

TEST(SpeciesTable, ASpeciesReadWithCodeZeroIsDroppedByTheFirstCompaction) {
  auto table = table_of(3);
  table->table_code[2] = 0;
  compact_list(*table);
  EXPECT_EQ(order_of(*table), (std::vector<int>{1, 3}));
}

TEST(SameElement, ComparesBothBytesExactly) {
  const struct {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"C ", "C ", true}, {"AL", "AL", true}, {"C ", "CL", false}, {"C ", "CA", false},
      {"C ", "CO", false}, {"C ", " C", false}, {"AL", "al", false}, {"AL", "Al", false},
      {"CL", "C ", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(same_element(test.first, test.second), test.same)
        << test.first << " / " << test.second;
  }
}

}  // namespace
}  // namespace specx::testing
