// The sort engine on tables filled by hand: the keys and their directions, the
// order it leaves among ties, the reversal, the phase ranks, and full lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sort/sort.h"

namespace specx {
namespace {

std::unique_ptr<SpeciesTable> empty_table() {
  auto table = std::make_unique<SpeciesTable>();
  std::memset(table.get(), 0, sizeof(SpeciesTable));
  return table;
}

void set_name(SpeciesTable& table, int slot, const std::string& name) {
  std::memset(table.name[slot], ' ', NAME_LENGTH);
  std::memcpy(table.name[slot], name.data(), std::min<size_t>(name.size(), NAME_LENGTH));
}

// Slots 1..count in positions 1..count, as a search leaves them.
void set_identity(SpeciesTable& table, int count) {
  table.count = static_cast<int16_t>(count);
  for (int p = 1; p <= count; ++p) table.order[p] = static_cast<int16_t>(p);
}

std::vector<int> order_of(const SpeciesTable& table) {
  return std::vector<int>(table.order + 1, table.order + 1 + table.count);
}

std::unique_ptr<SpeciesTable> table_of_weights(const std::vector<float>& weights) {
  auto table = empty_table();
  for (size_t k = 0; k < weights.size(); ++k) table->molecular_weight[k + 1] = weights[k];
  set_identity(*table, static_cast<int>(weights.size()));
  return table;
}

std::unique_ptr<SpeciesTable> table_of_names(const std::vector<std::string>& names) {
  auto table = empty_table();
  for (size_t k = 0; k < names.size(); ++k) set_name(*table, static_cast<int>(k + 1), names[k]);
  set_identity(*table, static_cast<int>(names.size()));
  return table;
}

std::string name_at(const SpeciesTable& table, int position) {
  std::string name(table.name[table.order[position]], NAME_LENGTH);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// ---- ties -----------------------------------------------------------------------

TEST(SortTies, EqualWeightsChangePlaces) {
  auto table = table_of_weights({10, 20, 20, 5});
  sort_species(*table, SORT_BY_WEIGHT, 4);
  EXPECT_EQ(order_of(*table), (std::vector<int>{3, 2, 1, 4}));
}

TEST(SortTies, EqualPhaseRanksAreExchanged) {
  struct Case {
    int count;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {2, {2, 1}},
      {3, {3, 2, 1}},
      {4, {2, 1, 4, 3}},
      {5, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names(c.count, "H2O(L)");
    auto table = table_of_names(names);
    sort_species(*table, SORT_BY_PHASE, static_cast<int16_t>(c.count));
    EXPECT_EQ(order_of(*table), c.expected) << c.count << " species of one phase";
  }
}

// Equal names, weights, heats and moles are left in place. Three and four equal values
// tell that apart from the phase key's exchange rule (3, 2, 1 and 2, 1, 4, 3); five
// would not.
TEST(SortTies, EqualNamesWeightsHeatsAndMolesStayInPlace) {
  for (int count : {3, 4, 5}) {
    auto table = table_of_names(std::vector<std::string>(static_cast<size_t>(count), "CO(G)"));
    for (int s = 1; s <= count; ++s) {
      table->heat_of_formation[s] = -110.5f;
      table->molecular_weight[s] = 28.01f;
      table->element_moles[s][4] = 1.0f;
      table->element_moles[s][10] = 2.0f;
    }
    std::vector<int> identity(static_cast<size_t>(count));
    for (int p = 1; p <= count; ++p) identity[static_cast<size_t>(p - 1)] = p;
    for (int16_t key : {SORT_BY_NAME, SORT_BY_WEIGHT, SORT_BY_HEAT, int16_t{4}, int16_t{10}}) {
      set_identity(*table, count);
      sort_species(*table, key, static_cast<int16_t>(count));
      EXPECT_EQ(order_of(*table), identity) << "key " << key << ", " << count << " equal values";
    }
  }
}

// ---- keys and directions ------------------------------------------------------------

TEST(SortKeys, NamesInCodePageByteOrder) {
  // Space, "(" and ")" come before digits, digits before letters, upper case before
  // lower case, and bytes above 127 after everything (compared unsigned).
  auto table = table_of_names({"\x8E" "L", "AL", "A2", "A(G)", "a", "A)", "A", "AL2", "A Z",
                               "B", "A1", "Z"});
  sort_species(*table, SORT_BY_NAME, table->count);
  const std::vector<std::string> expected = {"A", "A Z", "A(G)", "A)", "A1", "A2",
                                             "AL", "AL2", "B", "Z", "a", "\x8E" "L"};
  ASSERT_EQ(table->count, static_cast<int16_t>(expected.size()));
  for (int p = 1; p <= table->count; ++p) EXPECT_EQ(name_at(*table, p), expected[p - 1]) << p;
}

TEST(SortKeys, NameComparisonReachesThe29thByte) {
  const std::string stem(28, 'X');
  auto table = table_of_names({stem + "B", stem + "A"});
  sort_species(*table, SORT_BY_NAME, 2);
  EXPECT_EQ(order_of(*table), (std::vector<int>{2, 1}));
}

TEST(SortKeys, HeatOfFormationAscending) {
  auto table = empty_table();
  const float heats[] = {0.0f, -1675.7f, 12.5f, -0.001f, -110.527f, 3000.0f};
  for (int s = 1; s <= 6; ++s) table->heat_of_formation[s] = heats[s - 1];
  set_identity(*table, 6);
  sort_species(*table, SORT_BY_HEAT, 6);
  EXPECT_EQ(order_of(*table), (std::vector<int>{2, 5, 4, 1, 3, 6}));
}

TEST(SortKeys, WeightDescending) {
  auto table = table_of_weights({26.98f, 101.96f, 15.999f, 101.95f, 0.5f});
  sort_species(*table, SORT_BY_WEIGHT, 5);
  EXPECT_EQ(order_of(*table), (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST(SortKeys, ElementMolesDescendingInTheKeyColumnOnly) {
  auto table = empty_table();
  const float column3[] = {1.0f, 0.0f, 3.0f, 0.5f, 2.0f};
  const float column1[] = {9.0f, 8.0f, 7.0f, 6.0f, 5.0f};  // must not matter
  for (int s = 1; s <= 5; ++s) {
    table->element_moles[s][3] = column3[s - 1];
    table->element_moles[s][1] = column1[s - 1];
  }
  set_identity(*table, 5);
  sort_species(*table, 3, 5);
  EXPECT_EQ(order_of(*table), (std::vector<int>{3, 5, 1, 4, 2}));

  set_identity(*table, 5);
  sort_species(*table, 1, 5);
  EXPECT_EQ(order_of(*table), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(SortKeys, WorksOnTheCurrentOrderNotOnSlotNumbers) {
  // Positions name slots 7, 2, 9; only those slots are compared and moved.
  auto table = empty_table();
  table->molecular_weight[7] = 1.0f;
  table->molecular_weight[2] = 3.0f;
  table->molecular_weight[9] = 2.0f;
  table->molecular_weight[1] = 100.0f;  // a slot no position names
  table->count = 3;
  table->order[1] = 7;
  table->order[2] = 2;
  table->order[3] = 9;
  table->order[4] = 1;  // beyond count: stays as it is
  sort_species(*table, SORT_BY_WEIGHT, 3);
  EXPECT_EQ(order_of(*table), (std::vector<int>{2, 9, 7}));
  EXPECT_EQ(table->order[4], 1);
}

TEST(SortKeys, PhaseHighestRankFirst) {
  auto table = table_of_names({"AL", "AL(CR)", "AL(L)", "AL(REF)", "AL(CR,L)", "AL(G)"});
  sort_species(*table, SORT_BY_PHASE, 6);
  EXPECT_EQ(order_of(*table), (std::vector<int>{4, 6, 3, 5, 2, 1}));
}

// ---- small lists and the phase table ----------------------------------------------

TEST(SortSmallLists, NoSpeciesLeavesEverythingAlone) {
  auto table = table_of_names({"B(G)", "A(L)"});
  table->count = 0;
  for (int s = 0; s <= MAX_SPECIES; ++s) phase_ranks[s] = -7;
  for (int16_t key : {int16_t{1}, SORT_BY_NAME, SORT_BY_WEIGHT, SORT_BY_HEAT, SORT_BY_PHASE}) {
    sort_species(*table, key, 0);
  }
  reverse_order(*table, 0);
  EXPECT_EQ(table->order[1], 1);
  EXPECT_EQ(table->order[2], 2);
  for (int s = 0; s <= MAX_SPECIES; ++s) ASSERT_EQ(phase_ranks[s], -7) << "slot " << s;
}

TEST(SortSmallLists, OneSpeciesStaysAndGetsItsRank) {
  auto table = empty_table();
  set_name(*table, 5, "O2(G)");
  table->count = 1;
  table->order[1] = 5;
  for (int s = 0; s <= MAX_SPECIES; ++s) phase_ranks[s] = -7;
  sort_species(*table, SORT_BY_PHASE, 1);
  reverse_order(*table, 1);
  EXPECT_EQ(table->order[1], 5);
  EXPECT_EQ(phase_ranks[5], 4);
  EXPECT_EQ(phase_ranks[1], -7);
}

TEST(SortSmallLists, PhaseRanksFilledOnlyForListedSlots) {
  auto table = empty_table();
  for (int s = 1; s <= 6; ++s) set_name(*table, s, "X(G)");
  table->count = 2;
  table->order[1] = 5;
  table->order[2] = 3;
  for (int s = 0; s <= MAX_SPECIES; ++s) phase_ranks[s] = -7;
  sort_species(*table, SORT_BY_PHASE, 2);
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(phase_ranks[s], (s == 3 || s == 5) ? 4 : -7) << s;
}

// ---- reversal ---------------------------------------------------------------------------

TEST(Reverse, OddListKeepsTheMiddle) {
  auto table = table_of_weights({1, 2, 3, 4, 5});
  reverse_order(*table, 5);
  EXPECT_EQ(order_of(*table), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(Reverse, EvenListAndTwiceRestores) {
  auto table = table_of_weights({1, 2, 3, 4, 5, 6});
  table->order[1] = 4;
  table->order[4] = 1;
  const std::vector<int> before = order_of(*table);
  reverse_order(*table, 6);
  EXPECT_EQ(order_of(*table), (std::vector<int>{6, 5, 1, 3, 2, 4}));
  reverse_order(*table, 6);
  EXPECT_EQ(order_of(*table), before);
}

// ---- phase rank -------------------------------------------------------------------------

TEST(PhaseRank, Cases) {
  struct Case {
    std::string name;
    int rank;
  };
  const std::string stem28(28, 'A');
  const Case cases[] = {
      {"AL2O3", 0},                 // no "("
      {"AL2O3(CR", 0},              // "(" without ")"
      {stem28 + "(", 0},            // "(" in the last position
      {"AL()", 0},                  // empty
      {"AL(   )", 0},               // blanks only
      {"AL(REF)", 5},
      {"AL(G)", 4},
      {"AL(L)", 3},
      {"AL(CR,L)", 2},
      {"AL(L,G)", 2},
      {"AL(FL)", 2},
      {"AL(CR)", 1},
      {"AL(CR,G)", 1},
      {"AL(CR,LL)", 1},
      {"AL(CRL)", 1},
      {"AL(CR, L)", 1},
      {"AL( G)", 1},                // a leading blank counts
      {"AL(G )", 4},                // a trailing one does not
      {"AL(g)", 1},                 // case-sensitive
      {"AL(ref)", 1},
      {"AL(REFX)", 1},
      {"AL(RE)", 1},
      {"AL(GAS)", 1},
      {"AL(CR)(G)", 1},             // only the first group counts
      {"AL(L)(REF)", 3},
      {"AL)(G)", 4},                // a ")" before the first "(" is not looked at
      {"AL((G))", 1},               // phase text "(G"
      {"(G)", 4},
      {std::string(26, 'A') + "(G)", 4},   // ")" in the last position
      {std::string(27, 'A') + "(G", 0},    // cut off: no ")"
  };
  for (const Case& c : cases) {
    char name[NAME_LENGTH];
    std::memset(name, ' ', NAME_LENGTH);
    std::memcpy(name, c.name.data(), std::min<size_t>(c.name.size(), NAME_LENGTH));
    EXPECT_EQ(phase_rank(name), c.rank) << "name <" << c.name << ">";
  }
}

TEST(PhaseRank, LooksAtNoByteBeyondTheName) {
  // A name that fills all 29 bytes with "(" and no ")", followed in memory by a ")".
  char buffer[NAME_LENGTH + 4];
  std::memset(buffer, '(', NAME_LENGTH);
  std::memcpy(buffer + NAME_LENGTH, "G)  ", 4);
  EXPECT_EQ(phase_rank(buffer), 0);
}

// ---- full lists -------------------------------------------------------------------------

// The phase codes the generator uses, with the rank each one must get.
struct PhaseCode {
  const char* text;
  int rank;
};
const PhaseCode PHASE_CODES[] = {{"", 0},     {"(REF)", 5}, {"(G)", 4},    {"(L)", 3},
                                 {"(CR,L)", 2}, {"(L,G)", 2}, {"(FL)", 2}, {"(CR)", 1},
                                 {"(A)", 1},  {"(AQ)", 1}};

struct FullList {
  std::unique_ptr<SpeciesTable> table;
  int expected_rank[MAX_SPECIES + 1];
};

// 1800 species with many ties in every field, in a scrambled order.
std::unique_ptr<FullList> full_list(unsigned seed) {
  auto list = std::make_unique<FullList>();
  list->table = empty_table();
  SpeciesTable& table = *list->table;
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  // No parentheses here: the phase code must be the name's first group.
  const char letters[] = " 0123456789ABCZabz";
  for (int s = 1; s <= MAX_SPECIES; ++s) {
    std::string formula;
    const int length = 1 + pick(4);
    for (int k = 0; k < length; ++k) formula += letters[pick(sizeof letters - 1)];
    const PhaseCode& code = PHASE_CODES[pick(std::size(PHASE_CODES))];
    set_name(table, s, "A" + formula + code.text);
    list->expected_rank[s] = code.rank;
    table.molecular_weight[s] = static_cast<float>(pick(300)) / 4.0f;
    table.heat_of_formation[s] = static_cast<float>(pick(2000) - 1500) / 8.0f;
    for (int j = 1; j <= MAX_ELEMENTS; ++j) {
      table.element_moles[s][j] = static_cast<float>(pick(7)) / 2.0f;
    }
    table.table_code[s] = static_cast<int16_t>(s);
  }
  set_identity(table, MAX_SPECIES);
  std::shuffle(table.order + 1, table.order + 1 + MAX_SPECIES, random);
  return list;
}

// Whether the species at position p may stand above the one at p + 1 in the order
// the key asks for (ties allowed).
bool may_precede(const FullList& list, int16_t key, int upper, int lower) {
  const SpeciesTable& t = *list.table;
  switch (key) {
    case SORT_BY_NAME:
      return std::memcmp(t.name[upper], t.name[lower], NAME_LENGTH) <= 0;  // unsigned
    case SORT_BY_WEIGHT:
      return t.molecular_weight[upper] >= t.molecular_weight[lower];
    case SORT_BY_HEAT:
      return t.heat_of_formation[upper] <= t.heat_of_formation[lower];
    case SORT_BY_PHASE:
      return list.expected_rank[upper] >= list.expected_rank[lower];
    default:
      return t.element_moles[upper][key] >= t.element_moles[lower][key];
  }
}

TEST(SortFullList, EveryKeyOrdersAndPermutes) {
  const int16_t keys[] = {1, 2, 5, 10, SORT_BY_NAME, SORT_BY_WEIGHT, SORT_BY_HEAT,
                          SORT_BY_PHASE};
  for (int16_t key : keys) {
    auto list = full_list(1000u + static_cast<unsigned>(key));
    SpeciesTable& table = *list->table;
    const auto before = std::make_unique<SpeciesTable>(table);
    sort_species(table, key, MAX_SPECIES);

    std::vector<int> slots = order_of(table);
    std::sort(slots.begin(), slots.end());
    for (int k = 0; k < MAX_SPECIES; ++k) ASSERT_EQ(slots[k], k + 1) << "key " << key;

    for (int p = 1; p < MAX_SPECIES; ++p) {
      ASSERT_TRUE(may_precede(*list, key, table.order[p], table.order[p + 1]))
          << "key " << key << ", positions " << p << " and " << p + 1;
    }
    // Only order moves: the slots' data are as they were.
    EXPECT_EQ(std::memcmp(table.name, before->name, sizeof table.name), 0);
    EXPECT_EQ(std::memcmp(table.element_moles, before->element_moles,
                          sizeof table.element_moles), 0);
    EXPECT_EQ(std::memcmp(table.molecular_weight, before->molecular_weight,
                          sizeof table.molecular_weight), 0);
    EXPECT_EQ(std::memcmp(table.table_code, before->table_code, sizeof table.table_code), 0);
    if (key == SORT_BY_PHASE) {
      for (int s = 1; s <= MAX_SPECIES; ++s) {
        ASSERT_EQ(phase_ranks[s], list->expected_rank[s]) << "slot " << s;
      }
    }
  }
}

TEST(SortFullList, ReversedThenSortedAgainGivesTheSameOrder) {
  // What an edit does after a reversal: sort by the magnitude, then reverse.
  auto list = full_list(77u);
  SpeciesTable& table = *list->table;
  sort_species(table, SORT_BY_HEAT, MAX_SPECIES);
  reverse_order(table, MAX_SPECIES);
  for (int p = 1; p < MAX_SPECIES; ++p) {
    ASSERT_GE(table.heat_of_formation[table.order[p]],
              table.heat_of_formation[table.order[p + 1]]);
  }
  reverse_order(table, MAX_SPECIES);
  for (int p = 1; p < MAX_SPECIES; ++p) {
    ASSERT_LE(table.heat_of_formation[table.order[p]],
              table.heat_of_formation[table.order[p + 1]]);
  }
}

}  // namespace
}  // namespace specx
