// The program's cycle: the search choice and its help, the search, the main loop, and
// the question that ends the program or starts it over.
#include "dialogue_fixture.h"
#include "sort/sort.h"

namespace specx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string> list_names() {
  std::vector<std::string> names;
  const SpeciesTable& table = program_state.table;
  for (int position = 1; position <= table.count; ++position) {
    std::string name(table.name[table.order[position]], NAME_LENGTH);
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

// The choice on a cleared screen, the key awaited below it.
constexpr char SEARCH_CHOICE[] = R"(


           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST
           B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM LIST


           CHOOSE `A` OR `B` (`H` FOR HELP)
^

















)";

using SearchChoice = DialogueTest;

TEST_F(SearchChoice, FollowsTheConfirmedListOnAClearedScreen) {
  EXPECT_EQ(run_program_with_keys("2\rAL\rO\r\r"), 1);
  EXPECT_SCREEN(SEARCH_CHOICE);
}

TEST_F(SearchChoice, InvalidKeysAreErasedWithoutABell) {
  const std::string keys = std::string("X\r ") + std::string(1, '\0') + "\x1b" "1";
  run_program_with_keys("2\rAL\rO\r\r" + keys);
  EXPECT_EQ(keys_left(), 0);
  EXPECT_SCREEN(SEARCH_CHOICE);
  EXPECT_EQ(bell_count(), 0);
}

TEST_F(SearchChoice, HShowsTheHelpAndAnyKeyDrawsTheChoiceAgain) {
  for (const std::string keys : {"H", "h"}) {
    SCOPED_TRACE(keys);
    run_program_with_keys("2\rAL\rO\r\r" + keys);
    EXPECT_ROW(3, "      OPTION `A` CAUSES THE PROGRAM TO CREATE A");
    EXPECT_ROW(21, "      HIT ANY KEY TO CONTINUE");
  }
  // A, B and Esc at the help only end it: the choice is asked again.
  for (const std::string key : {"A", "b", "\x1b"}) {
    SCOPED_TRACE(key);
    run_program_with_keys("2\rAL\rO\r\rH" + key);
    EXPECT_SCREEN(SEARCH_CHOICE);
  }
}

TEST_F(SearchChoice, AAndBInEitherCaseChooseTheSearch) {
  const std::pair<std::string, SearchMode> cases[] = {
      {"A", SearchMode::A}, {"a", SearchMode::A}, {"B", SearchMode::B},
      {"b", SearchMode::B}, {"xHzb", SearchMode::B},
  };
  for (const auto& [keys, mode] : cases) {
    SCOPED_TRACE(keys);
    run_program_with_keys("2\rAL\rO\r\r" + keys);
    EXPECT_EQ(program_state.search_mode, mode);
    EXPECT_ROW(4, "                    │              MAIN MENU              │");
  }
  run_program_with_keys("2\rAL\rO\r\rA");
  EXPECT_EQ(list_names().size(), 7u);
  run_program_with_keys("2\rAL\rO\r\rB");
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "AL2O3(CR)", "O2(REF)"));
  EXPECT_EQ(program_state.sort_key, SORT_BY_NAME);
}

TEST_F(SearchChoice, TheSearchingMessageStandsOnRowNine) {
  // A file that breaks off inside the second species stops the search, so the
  // screen keeps what stood there during the search.
  // The header byte, the first species' two records (41 and 10 bytes), the second
  // species' first record, and 5 bytes of its second.
  const std::string bytes = data_file_bytes(sample_species());
  write_file("SPECX.DAT", bytes.substr(0, 1 + 41 + 10 + 41 + 5));
  EXPECT_EQ(run_program_with_keys("2\rAL\rO\r\ra"), 1);
  EXPECT_SCREEN(R"(


           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST
           B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM LIST


           CHOOSE `A` OR `B` (`H` FOR HELP)
A

           SEARCHING DATA FILE ......
^














)");
  EXPECT_THAT(end_stderr(), HasSubstr("READ(SPECX.DAT)"));
}

using Driver = DialogueTest;

TEST_F(Driver, EscAtTheQuestionEndsTheProgram) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O + "\x1b\x1b"), 0);
  EXPECT_THAT(end_stdout(), HasSubstr("Stop - Program terminated."));
  EXPECT_EQ(end_stderr(), "");
  // Row 8 holds the echo of Esc.
  EXPECT_SCREEN(R"(







           QUIT, OR RESTART PROGRAM? (ESC = `QUIT`)
←
Stop - Program terminated.
^














)");
}

TEST_F(Driver, AnyOtherKeyStartsOverAtTheTitle) {
  for (const std::string key : {"Q", "\r", " ", "n"}) {
    SCOPED_TRACE(key);
    run_program_with_keys(TO_MENU_AL_O + "\x1b" + key + "1\rO\r");
    // The menu's count line is still open, so the answers stand one row lower.
    EXPECT_SCREEN(R"(
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)

1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            O

           ELEMENT LIST OK? (◄──┘ = OK)

^
)");
  }
}

TEST_F(Driver, ASecondSearchHoldsNoSpeciesOfTheFirst) {
  run_program_with_keys(TO_MENU_AL_O + "\x1bQ" + "1\rH\r\rB");
  EXPECT_THAT(list_names(), ElementsAre());
  run_program_with_keys(TO_MENU_AL_O + "\x1bQ" + "1\rH\r\rA");
  EXPECT_THAT(list_names(), ElementsAre("H2O(G)", "HO0.5(G)"));
  EXPECT_EQ(program_state.element_count, 1);
  EXPECT_EQ(program_state.sort_key, SORT_BY_NAME);
}

TEST_F(Driver, EveryCycleReadsTheDataFileFromItsStart) {
  // The removal scan stops at the last listed species, in the middle of the file.
  run_program_with_keys("1\rCL\r\rA" "R1\rCL\r\r" "\x1bQ" "1\rO\r\rA");
  EXPECT_THAT(list_names(), ElementsAre("AL2O3(CR)", "H2O(G)", "HO0.5(G)", "O2(REF)"));
  // And a search runs to the end of the file before the next one starts over.
  run_program_with_keys(TO_MENU_AL_O + "\x1bQ" + TO_MENU_AL_O);
  EXPECT_EQ(list_names().size(), 7u);
}

TEST_F(Driver, AnEmptySearchLeavesOnlyTheQuestion) {
  run_program_with_keys("1\rNE\r\rA");
  EXPECT_ROW(6, "                    │     SUBSET CONTAINS    0 SPECIES    │");
  EXPECT_EQ(run_program_with_keys("1\rNE\r\rAD\x1b"), 0);
}

TEST(DriverWithoutDataFile, SearchesFindNothing) {
  ScratchDirectory directory;
  run_program_with_keys("2\rAL\rO\r\rA");
  EXPECT_ROW(6, "                    │     SUBSET CONTAINS    0 SPECIES    │");
  EXPECT_EQ(run_program_with_keys("2\rAL\rO\r\rAF\x1b"), 0);
}

TEST_F(Driver, TheEndOfInputAtTheCountGoesBackToTheTitle) {
  EXPECT_EQ(run_program_with_keys(""), 1);
  EXPECT_SCREEN(R"(
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)
^













)");
  // Ctrl-Z at the count: the title again, and the next count is taken.
  run_program_with_keys("\x1a" "1\rO\r");
  EXPECT_SCREEN(R"(
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)
1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            O

           ELEMENT LIST OK? (◄──┘ = OK)

^

)");
}

TEST_F(Driver, TheExportWritesTheListAndReturnsToTheMenu) {
  run_program_with_keys(TO_MENU_AL_O + "SWFOUT.TXT\rB");
  ASSERT_TRUE(file_exists("OUT.TXT"));
  const std::string file = read_file("OUT.TXT");
  EXPECT_EQ(file.substr(0, 6), " NAME ");
  // The heaviest species first: the file follows the list's order.
  EXPECT_EQ(file.find("ALCL3(G)"), file.find("\r\n\r\n") + 4);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 9);
  EXPECT_ROW(4, "                    │              MAIN MENU              │");
}

class SearchLimit : public ::testing::Test {
 protected:
  ScratchDirectory directory;
};

TEST_F(SearchLimit, MoreThanTheListHoldsIsAnnouncedBelowTheSearchingMessage) {
  for (int species : {1801, 4000}) {
    SCOPED_TRACE(species);
    write_data_file(numbered_species(species));
    EXPECT_EQ(run_program_with_keys("1\rO\r\rA"), 1);  // the keys end at the notice
    EXPECT_SCREEN(R"(


           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST
           B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM LIST


           CHOOSE `A` OR `B` (`H` FOR HELP)
A

           SEARCHING DATA FILE ......

           LIST LIMITED TO THE FIRST 1800 MATCHING SPECIES
           HIT ANY KEY TO CONTINUE
^











)");

    run_program_with_keys("1\rO\r\rA ");
    EXPECT_ROW(6, "                    │     SUBSET CONTAINS 1800 SPECIES    │");
    // The first 1800 in file order are kept.
    EXPECT_EQ(program_state.table.count, MAX_SPECIES);
    EXPECT_EQ(list_names().back(), "S1800");
  }
}

TEST_F(SearchLimit, AListThatFitsGoesStraightToTheMenu) {
  for (int species : {1800, 25}) {
    SCOPED_TRACE(species);
    write_data_file(numbered_species(species));
    run_program_with_keys("1\rO\r\rA");
    EXPECT_EQ(program_state.table.count, species);
    EXPECT_ROW(4, "                    │              MAIN MENU              │");
    EXPECT_EQ(snapshots_containing("LIST LIMITED"), 0);
  }
}

}  // namespace
}  // namespace specx::testing
