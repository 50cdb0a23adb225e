// The element search: modes A and B, the moles columns, the table limit.
#include <memory>

#include "data_fixtures.h"

namespace specx::testing {
namespace {

ElementList list_of(const std::vector<std::string>& symbols) {
  ElementList list{};
  for (size_t j = 0; j < symbols.size(); ++j) {
    std::string symbol = padded(symbols[j], SYMBOL_LENGTH);
    std::memcpy(list.symbol[j + 1], symbol.data(), SYMBOL_LENGTH);
  }
  return list;
}

struct Search {
  std::unique_ptr<SpeciesTable> table = std::make_unique<SpeciesTable>();
  SearchResult result{};
  int16_t sort_key = 0;
  int status = 0;
};

// Runs the search over `bytes` as SPECX.DAT with the list of `symbols` (n = their
// number unless given).
Search search(const std::string& bytes, const std::vector<std::string>& symbols,
              SearchMode mode, int n = -1000) {
  DataFileSession session(bytes);
  Search run;
  ElementList list = list_of(symbols);
  int16_t count = static_cast<int16_t>(n == -1000 ? static_cast<int>(symbols.size()) : n);
  run.status = run_until_end([&] {
    open_data_file();
    run.result = search_data_file(*run.table, list, count, mode, run.sort_key);
  });
  return run;
}

std::vector<std::string> kept_names(const SpeciesTable& table) {
  std::vector<std::string> names;
  for (int p = 1; p <= table.count; ++p) {
    std::string name(table.name[table.order[p]], NAME_LENGTH);
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

// A small file in name order.
std::string aluminium_file() {
  return data_file(species_entry("AL(CR)", {{"AL", 1.0f}}, 11, 26.98f, 0.0f) +
                   species_entry("AL2O3(CR)", {{"AL", 2.0f}, {"O", 3.0f}}, 12, 101.96f, -1675.7f) +
                   species_entry("ALCL3(G)", {{"AL", 1.0f}, {"CL", 3.0f}}, 13) +
                   species_entry("ALH(G)", {{"AL", 1.0f}, {"H", 1.0f}}, 14) +
                   species_entry("ALOH(G)", {{"AL", 1.0f}, {"O", 1.0f}, {"H", 1.0f}}, 15) +
                   species_entry("AR(G)", {}, 16) +
                   species_entry("H2O(L)", {{"H", 2.0f}, {"O", 1.0f}}, 17) +
                   species_entry("O2(G)", {{"O", 2.0f}}, 18));
}

TEST(ElementSearch, ModeAKeepsEverySpeciesWithAListedElement) {
  Search run = search(aluminium_file(), {"AL", "O"}, SearchMode::A);
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(kept_names(*run.table), (std::vector<std::string>{"AL(CR)", "AL2O3(CR)", "ALCL3(G)",
                                                              "ALH(G)", "ALOH(G)", "H2O(L)",
                                                              "O2(G)"}));
  const SpeciesTable& table = *run.table;
  EXPECT_EQ(table.element_moles[2][1], 2.0f);   // AL2O3
  EXPECT_EQ(table.element_moles[2][2], 3.0f);
  EXPECT_EQ(table.table_code[2], 12);
  EXPECT_FLOAT_EQ(table.molecular_weight[2], 101.96f);
  EXPECT_FLOAT_EQ(table.heat_of_formation[2], -1675.7f);
  EXPECT_EQ(table.element_moles[3][1], 1.0f);   // ALCL3: no O
  EXPECT_EQ(table.element_moles[3][2], 0.0f);
  EXPECT_EQ(table.element_moles[6][1], 0.0f);   // H2O: no AL
  EXPECT_EQ(table.element_moles[6][2], 1.0f);
  EXPECT_EQ(run.sort_key, 11);
  EXPECT_FALSE(run.result.limited);
  EXPECT_EQ(run.result.species_read, 8);
  EXPECT_EQ(run.result.species_matched, 7);
}

TEST(ElementSearch, ModeBKeepsOnlySpeciesMadeOfListedElements) {
  Search run = search(aluminium_file(), {"AL", "O"}, SearchMode::B);
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(kept_names(*run.table), (std::vector<std::string>{"AL(CR)", "AL2O3(CR)", "O2(G)"}));
  EXPECT_EQ(run.table->element_moles[1][1], 1.0f);
  EXPECT_EQ(run.table->element_moles[1][2], 0.0f);
  EXPECT_EQ(run.table->element_moles[3][1], 0.0f);
  EXPECT_EQ(run.table->element_moles[3][2], 2.0f);
}

TEST(ElementSearch, ModeBRejectsMoreElementsThanListedBeforeComparing) {
  // Every element of AL2O(G) is listed, but its record names three elements for a
  // list of two.
  std::string bytes = data_file(species_entry("AL2O(G)", {{"AL", 1.0f}, {"O", 1.0f}, {"AL", 1.0f}}));
  EXPECT_EQ(search(bytes, {"AL", "O"}, SearchMode::B).table->count, 0);
  EXPECT_EQ(search(bytes, {"AL", "O"}, SearchMode::A).table->count, 1);
  EXPECT_EQ(search(bytes, {"AL", "O", "H"}, SearchMode::B).table->count, 1);
}

TEST(ElementSearch, ARejectedSpeciesLeavesNoMolesForTheNextOne) {
  // HO(G) is compared (its O lands in column 2 of slot 1) and rejected in mode B; the
  // next species takes the same slot and has no O.
  std::string bytes = data_file(species_entry("HO(G)", {{"H", 1.0f}, {"O", 7.5f}}) +
                                species_entry("AL(L)", {{"AL", 1.0f}}));
  Search run = search(bytes, {"AL", "O"}, SearchMode::B);
  ASSERT_EQ(kept_names(*run.table), (std::vector<std::string>{"AL(L)"}));
  EXPECT_EQ(run.table->element_moles[1][1], 1.0f);
  EXPECT_EQ(run.table->element_moles[1][2], 0.0f);
}

TEST(ElementSearch, StartsAtSlotOneWhateverAnEarlierCycleLeft) {
  DataFileSession session(aluminium_file());
  auto table = std::make_unique<SpeciesTable>();
  for (int slot = 0; slot <= MAX_SPECIES; ++slot) {
    std::memset(table->name[slot], 'Z', NAME_LENGTH);
    for (int j = 0; j <= MAX_ELEMENTS; ++j) table->element_moles[slot][j] = 99.0f;
    table->order[slot] = 1234;
  }
  ElementList list = list_of({"CL", "H"});
  int16_t sort_key = -3;
  EXPECT_EQ(run_until_end([&] {
              open_data_file();
              search_data_file(*table, list, 2, SearchMode::A, sort_key);
            }),
            -1);
  EXPECT_EQ(kept_names(*table),
            (std::vector<std::string>{"ALCL3(G)", "ALH(G)", "ALOH(G)", "H2O(L)"}));
  EXPECT_EQ(std::vector<int>(table->order + 1, table->order + 5), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(table->element_moles[1][1], 3.0f);   // ALCL3
  EXPECT_EQ(table->element_moles[1][2], 0.0f);
  EXPECT_EQ(table->element_moles[4][1], 0.0f);   // H2O
  EXPECT_EQ(table->element_moles[4][2], 2.0f);
  EXPECT_EQ(sort_key, 11);
}

TEST(ElementSearch, KeptSpeciesFillSlotsInFileOrder) {
  // Matches at the 5th, 9th and 20th species of the file.
  std::string records;
  for (int n = 1; n <= 25; ++n) {
    std::string symbol = (n == 5 || n == 9 || n == 20) ? "FE" : "NI";
    records += species_entry("S" + std::to_string(100 + n), {{symbol, static_cast<float>(n)}},
                             static_cast<int16_t>(n));
  }
  Search run = search(data_file(records), {"FE"}, SearchMode::A);
  ASSERT_EQ(run.table->count, 3);
  EXPECT_EQ(kept_names(*run.table), (std::vector<std::string>{"S105", "S109", "S120"}));
  EXPECT_EQ(run.table->table_code[1], 5);
  EXPECT_EQ(run.table->table_code[3], 20);
  EXPECT_EQ(run.table->element_moles[2][1], 9.0f);
  EXPECT_EQ(std::vector<int>(run.table->order + 1, run.table->order + 4),
            (std::vector<int>{1, 2, 3}));
}

TEST(ElementSearch, ARepeatedListedElementGetsItsMolesInBothColumns) {
  for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
    Search run = search(aluminium_file(), {"AL", "O", "AL"}, mode);
    ASSERT_GE(run.table->count, 2);
    ASSERT_EQ(kept_names(*run.table)[1], "AL2O3(CR)");
    EXPECT_EQ(run.table->element_moles[2][1], 2.0f);
    EXPECT_EQ(run.table->element_moles[2][2], 3.0f);
    EXPECT_EQ(run.table->element_moles[2][3], 2.0f);
  }
}

TEST(ElementSearch, EveryElementPlaceOfTheRecordIsCompared) {
  // The listed element at each place 1 to 10 of species of up to ten elements.
  std::vector<std::string> others = {"H", "HE", "LI", "BE", "B", "C", "N", "F", "NE", "NA"};
  std::string records;
  for (int m = 1; m <= MAX_ELEMENTS; ++m) {
    for (int place = 1; place <= m; ++place) {
      Elements elements;
      for (int k = 1; k <= m; ++k) {
        elements.push_back({k == place ? "AL" : others[k - 1], k == place ? 0.5f * place : 1.0f});
      }
      records += species_entry("M" + std::to_string(m) + "P" + std::to_string(place), elements);
    }
  }
  Search run = search(data_file(records), {"AL"}, SearchMode::A);
  ASSERT_EQ(run.table->count, 55);
  int slot = 0;
  for (int m = 1; m <= MAX_ELEMENTS; ++m) {
    for (int place = 1; place <= m; ++place) {
      ++slot;
      EXPECT_EQ(run.table->element_moles[slot][1], 0.5f * place) << "m " << m << " place " << place;
    }
  }
  // Mode B keeps only the one-element species: every other names an unlisted element.
  EXPECT_EQ(search(data_file(records), {"AL"}, SearchMode::B).table->count, 1);
}

TEST(ElementSearch, BytesBeyondASpeciesElementsNeverMatch) {
  // After the one pair of H2(G) come its closing byte and the next record, whose name
  // puts "AL" where a third pair of H2(G) would stand.
  std::string bytes = data_file(species_entry("H2(G)", {{"H", 2.0f}}) +
                                species_entry("ABCDAL", {{"H", 1.0f}}) +
                                species_entry("E-", {}) + species_entry("ALAL", {{"H", 1.0f}}));
  EXPECT_EQ(search(bytes, {"AL"}, SearchMode::A).table->count, 0);
  EXPECT_EQ(search(bytes, {"AL", "H"}, SearchMode::B).table->count, 3);
}

TEST(ElementSearch, AnElementNamedTwiceInARecordLeavesItsLastMoles) {
  // The comparisons run in record order, so the later entry sets the column.
  std::string bytes = data_file(species_entry("AL2O(G)", {{"AL", 1.0f}, {"O", 1.0f}, {"AL", 2.5f}}));
  Search run = search(bytes, {"O", "AL"}, SearchMode::A);
  ASSERT_EQ(run.table->count, 1);
  EXPECT_EQ(run.table->element_moles[1][1], 1.0f);
  EXPECT_EQ(run.table->element_moles[1][2], 2.5f);
}

TEST(ElementSearch, SymbolsCompareByteForByte) {
  std::string bytes = data_file(
      species_entry("CA(CR)", {{"CA", 1.0f}}) + species_entry("CCL4(G)", {{"CL", 4.0f}, {"C", 1.0f}}) +
      species_entry("CL2(G)", {{"CL", 2.0f}}) + species_entry("CO(G)", {{"CO", 1.0f}}) +
      species_entry("LOWER", {{"c", 1.0f}}) + species_entry("SHIFTED", {{" C", 1.0f}}));
  Search carbon = search(bytes, {"C"}, SearchMode::A);
  EXPECT_EQ(kept_names(*carbon.table), (std::vector<std::string>{"CCL4(G)"}));
  EXPECT_EQ(carbon.table->element_moles[1][1], 1.0f);
  EXPECT_EQ(search(bytes, {"c "}, SearchMode::A).table->count, 1);   // only the stored "c "
  EXPECT_EQ(search(bytes, {"C", "CL"}, SearchMode::B).table->count, 2);
}

TEST(ElementSearch, SpeciesWithoutElementsAreNeverKept) {
  std::string bytes = data_file(species_entry("E-", {}) + framed(header_data("NEG")) +
                                framed(composition_data({}, -2)) + species_entry("H(G)", {{"H", 1.0f}}));
  std::vector<std::string> ten = {"H", "HE", "LI", "BE", "B", "C", "N", "O", "F", "NE"};
  for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
    Search run = search(bytes, ten, mode);
    EXPECT_EQ(kept_names(*run.table), (std::vector<std::string>{"H(G)"}));
    EXPECT_EQ(run.result.species_read, 3);
  }
}

TEST(ElementSearch, AnEmptyListKeepsNothingButReadsTheWholeFile) {
  for (int n : {0, -1}) {
    for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
      Search run = search(aluminium_file(), {"AL"}, mode, n);
      EXPECT_EQ(run.status, -1);
      EXPECT_EQ(run.table->count, 0);
      EXPECT_EQ(run.result.species_read, 8);
      EXPECT_EQ(run.sort_key, 11);
    }
  }
}

TEST(ElementSearch, AnElementNoSpeciesHasGivesAnEmptyList) {
  Search run = search(aluminium_file(), {"XE"}, SearchMode::A);
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.table->count, 0);
  EXPECT_FALSE(run.result.limited);
}

TEST(ElementSearch, LeavesTheDataFileAsItWas) {
  std::string bytes = aluminium_file();
  DataFileSession session(bytes);
  auto table = std::make_unique<SpeciesTable>();
  ElementList list = list_of({"AL", "O"});
  int16_t sort_key = 0;
  EXPECT_EQ(run_until_end([&] {
              open_data_file();
              search_data_file(*table, list, 2, SearchMode::A, sort_key);
              rewind_data_file();
              table->count = 0;
              search_data_file(*table, list, 2, SearchMode::B, sort_key);
            }),
            -1);
  EXPECT_EQ(table->count, 3);
  EXPECT_EQ(read_file(DATA_FILE_NAME), bytes);
}

TEST(ElementSearch, AMissingFileIsCreatedAndHoldsNoSpecies) {
  DataFileSession session;
  auto table = std::make_unique<SpeciesTable>();
  ElementList list = list_of({"AL"});
  int16_t sort_key = 0;
  EXPECT_EQ(run_until_end([&] {
              open_data_file();
              search_data_file(*table, list, 1, SearchMode::A, sort_key);
            }),
            -1);
  EXPECT_EQ(table->count, 0);
  EXPECT_EQ(sort_key, 11);
  EXPECT_EQ(read_file(DATA_FILE_NAME), HEADER + END);
}

TEST(ElementSearch, AnEndInASecondRecordStopsTheSearch) {
  Search run = search(data_file(species_entry("AL(CR)", {{"AL", 1.0f}}) +
                                framed(header_data("AL2(G)")), false),
                      {"AL"}, SearchMode::A);
  expect_read_failure(run.status, FAILURE_END_OF_FILE);
}

TEST(ElementSearch, ADamagedFirstRecordStopsTheSearch) {
  Search run = search(data_file(species_entry("AL(CR)", {{"AL", 1.0f}}) +
                                framed(header_data("AL2(G)").substr(0, 30))),
                      {"AL"}, SearchMode::A);
  expect_read_failure(run.status, FAILURE_SHORT_RECORD);
}

// The table within a wider record, so that a write past any of its arrays (or into the
// unused index 0) shows.
struct GuardedTable {
  SpeciesTable table;
  unsigned char guard[4096];
};

std::string many_species(int matching, int others_between) {
  std::string records;
  for (int n = 1; n <= matching; ++n) {
    records += species_entry("FE" + std::to_string(n), {{"FE", static_cast<float>(n)}, {"O", 1.0f}},
                             static_cast<int16_t>(n));
    for (int k = 0; k < others_between; ++k) records += species_entry("NI", {{"NI", 1.0f}});
  }
  return data_file(records);
}

struct LimitCase {
  int matching;
  bool limited;
};

TEST(ElementSearch, KeepsTheFirstSpeciesThatFitAndTellsWhenMoreMatched) {
  for (LimitCase test : {LimitCase{1799, false}, LimitCase{1800, false}, LimitCase{1801, true},
                         LimitCase{5000, true}}) {
    SCOPED_TRACE(test.matching);
    DataFileSession session(many_species(test.matching, 1));
    auto guarded = std::make_unique<GuardedTable>();
    std::memset(guarded.get(), 0x5A, sizeof(GuardedTable));
    SpeciesTable& table = guarded->table;
    table.count = 0;
    std::unique_ptr<GuardedTable> before = std::make_unique<GuardedTable>(*guarded);
    ElementList list = list_of({"FE"});
    int16_t sort_key = 0;
    SearchResult result{};
    EXPECT_EQ(run_until_end([&] {
                open_data_file();
                result = search_data_file(table, list, 1, SearchMode::A, sort_key);
              }),
              -1);
    int kept = std::min(test.matching, MAX_SPECIES);
    EXPECT_EQ(result.limited, test.limited);
    EXPECT_EQ(result.species_read, 2 * test.matching);
    EXPECT_EQ(result.species_matched, test.matching);
    ASSERT_EQ(table.count, kept);
    EXPECT_EQ(table.table_code[1], 1);
    EXPECT_EQ(table.table_code[kept], kept);
    EXPECT_EQ(table.element_moles[kept][1], static_cast<float>(kept));
    EXPECT_EQ(table.order[kept], kept);
    EXPECT_EQ(std::string(table.name[kept], NAME_LENGTH), padded("FE" + std::to_string(kept), 29));
    EXPECT_EQ(sort_key, 11);
    // Nothing written outside slots and positions 1..1800.
    EXPECT_EQ(std::memcmp(guarded->guard, before->guard, sizeof guarded->guard), 0);
    EXPECT_EQ(std::memcmp(table.name[0], before->table.name[0], NAME_LENGTH), 0);
    EXPECT_EQ(std::memcmp(table.element_moles[0], before->table.element_moles[0],
                          sizeof table.element_moles[0]),
              0);
    EXPECT_EQ(std::memcmp(&table.molecular_weight[0], &before->table.molecular_weight[0], 4), 0);
    EXPECT_EQ(std::memcmp(&table.heat_of_formation[0], &before->table.heat_of_formation[0], 4), 0);
    EXPECT_EQ(table.table_code[0], before->table.table_code[0]);
    EXPECT_EQ(table.order[0], before->table.order[0]);
  }
}

// Damage in the second species of a file with species enough after it that the
// search's one-step path (which needs 81 bytes from the species on) reaches it: each
// case must stop exactly as the record by record reads do, or keep what they keep.
TEST(ElementSearch, DamageInASpeciesAfterTheFirstIsMetWhereverTheSearchReadsIt) {
  const std::string first = species_entry("AL(CR)", {{"AL", 1.0f}}, 11);
  std::string after;
  for (const char* name : {"AL2(G)", "AL3(G)", "AL4(G)", "AL5(G)"}) {
    after += species_entry(name, {{"AL", 2.0f}}, 12);
  }
  ASSERT_GE(after.size(), 81u);
  const std::string header = header_data("AL1O1(G)", 20);
  const std::string composition = composition_data({{"AL", 1.0f}, {"O", 1.0f}});
  struct Case {
    const char* what;
    std::string second;
    int failure;   // 0: no failure
  } cases[] = {
      {"first record's closing byte", block(39, header, 40) + framed(composition),
       FAILURE_DAMAGED_FRAME},
      {"second record's closing byte", framed(header) + block(14, composition, 13),
       FAILURE_DAMAGED_FRAME},
      {"first record's opening byte above the end mark", block(0x83, header, 0x83) + framed(composition),
       FAILURE_DAMAGED_FRAME},
      {"first record shorter than its layout", framed(header.substr(0, 30)) + framed(composition),
       FAILURE_SHORT_RECORD},
      {"second record shorter than its pairs",
       framed(header) + framed(composition_data({{"AL", 1.0f}, {"O", 1.0f}}, 3)),
       FAILURE_SHORT_RECORD},
      {"more than 10 elements", framed(header) + framed(composition_data({{"AL", 1.0f}}, 11)),
       FAILURE_TOO_MANY_ELEMENTS},
      {"second record that is only m", framed(header) + framed(composition.substr(0, 1)),
       FAILURE_SHORT_RECORD},
  };
  for (const Case& c : cases) {
    for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
      SCOPED_TRACE(std::string(c.what) + (mode == SearchMode::A ? ", mode A" : ", mode B"));
      Search run = search(data_file(first + c.second + after), {"AL", "O"}, mode);
      expect_read_failure(run.status, static_cast<IoFailure>(c.failure));
    }
  }
}

// Mode B's "more elements than listed", for species after the first with room behind
// them: AL1O1(G) names AL twice (three elements for a list of two) and is left out, the
// species around it kept.
TEST(ElementSearch, ModeBLeavesOutMoreElementsThanListedAnywhereInTheFile) {
  std::string records = species_entry("AL(CR)", {{"AL", 1.0f}}, 11) +
                        species_entry("AL1O1(G)", {{"AL", 1.0f}, {"O", 1.0f}, {"AL", 1.0f}}, 20);
  for (const char* name : {"AL2(G)", "AL3(G)", "AL4(G)", "O2(G)"}) {
    records += species_entry(name, {{name[0] == 'O' ? "O" : "AL", 2.0f}}, 12);
  }
  Search b = search(data_file(records), {"AL", "O"}, SearchMode::B);
  EXPECT_EQ(b.status, -1);
  EXPECT_EQ(kept_names(*b.table),
            (std::vector<std::string>{"AL(CR)", "AL2(G)", "AL3(G)", "AL4(G)", "O2(G)"}));
  Search a = search(data_file(records), {"AL", "O"}, SearchMode::A);
  EXPECT_EQ(a.table->count, 6);
  Search wide = search(data_file(records), {"AL", "O", "H"}, SearchMode::B);
  EXPECT_EQ(wide.table->count, 6) << "three elements for a list of three";
}

}  // namespace
}  // namespace specx::testing
