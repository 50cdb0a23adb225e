// The main menu with its two box heights, the sorting options, and the keys of both.
#include "dialogue_fixture.h"
#include "sort/sort.h"

namespace specx::testing {
namespace {

constexpr char MENU_TITLE[] = "                    │              MAIN MENU              │";

// The menu as it stands after a console write: an empty framed row above the count.
constexpr char MAIN_MENU_AFTER_A_WRITE[] = R"(



                    ┌─────────────────────────────────────┐
                    │              MAIN MENU              │
                    │                                     │
                    │     SUBSET CONTAINS    7 SPECIES    │
                    └─────────────────────────────────────┘


                 S: SORT LIST OF SPECIES
                 D: DISPLAY LIST OF SPECIES
                 E: ELIMINATE ONE OR MORE SPECIES FROM LIST
                 R: REMOVE ALL SPECIES CONTAINING A GIVEN ELEMENT
                 C: CUT SUBSET SIZE TO TOP `N` SPECIES
                 F: CREATE AN ASCII FILE OF SPECIES IN LIST
               ESC: QUIT (OR START OVER)



                         ┌──────────────────────────┐
                         │ ENTER A LETTER FROM LIST │
                         └──────────────────────────┘
^

)";

constexpr char SORTING_OPTIONS[] = R"(



                    ┌─────────────────────────────────────┐
                    │           SORTING OPTIONS           │
                    └─────────────────────────────────────┘


                 A: SORT SPECIES LIST ALPHABETICALLY
                 W: SORT BY MOLECULAR WEIGHT
                 H: SORT BY HEAT OF FORMATION
                 M: SORT BY MOLECULES OF A GIVEN ELEMENT
                 R: REVERSE ORDER OF SORT
                 P: SORT BY PHASE
               ESC: RETURN TO MAIN MENU



                         ┌──────────────────────────┐
                         │ ENTER A LETTER FROM LIST │
                         └──────────────────────────┘
^



)";

constexpr char QUIT_QUESTION[] = "           QUIT, OR RESTART PROGRAM? (ESC = `QUIT`)";

using MainMenu = DialogueTest;

TEST_F(MainMenu, AfterTheSearchTheCountLineStandsBelowAnEmptyFramedRow) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O), 1);
  EXPECT_SCREEN(MAIN_MENU_AFTER_A_WRITE);
}

TEST_F(MainMenu, AfterAConsoleReadTheCountLineOverwritesTheEmptyFramedRow) {
  // The element prompt of the sort by element is a console read.
  run_program_with_keys(TO_MENU_AL_O + "SMAL\r");
  EXPECT_SCREEN(R"(



                    ┌─────────────────────────────────────┐
                    │              MAIN MENU              │
                    │     SUBSET CONTAINS    7 SPECIES    │
                    └─────────────────────────────────────┘


                 S: SORT LIST OF SPECIES
                 D: DISPLAY LIST OF SPECIES
                 E: ELIMINATE ONE OR MORE SPECIES FROM LIST
                 R: REMOVE ALL SPECIES CONTAINING A GIVEN ELEMENT
                 C: CUT SUBSET SIZE TO TOP `N` SPECIES
                 F: CREATE AN ASCII FILE OF SPECIES IN LIST
               ESC: QUIT (OR START OVER)



                         ┌──────────────────────────┐
                         │ ENTER A LETTER FROM LIST │
                         └──────────────────────────┘
^


)");
}

TEST_F(MainMenu, SShowsTheSortingOptions) {
  run_program_with_keys(TO_MENU_AL_O + "s");
  EXPECT_SCREEN(SORTING_OPTIONS);
}

TEST_F(MainMenu, EscOnTheSortingOptionsDrawsTheMainMenuAgainAndKeepsTheSortKey) {
  run_program_with_keys(TO_MENU_AL_O + "S\x1b");
  EXPECT_SCREEN(MAIN_MENU_AFTER_A_WRITE);
  EXPECT_EQ(program_state.sort_key, SORT_BY_NAME);
}

TEST_F(MainMenu, InvalidKeysAreErasedWithoutABellAndTheMenuKeepsWaiting) {
  const std::string invalid[] = {"Z", "1", " ", "\r", std::string(1, '\0'), "s\x1b" "q"};
  for (const std::string& keys : invalid) {
    SCOPED_TRACE(keys);
    run_program_with_keys(TO_MENU_AL_O + keys);
    EXPECT_EQ(keys_left(), 0);
    EXPECT_SCREEN(MAIN_MENU_AFTER_A_WRITE);
    EXPECT_EQ(bell_count(), 0);
  }
}

TEST_F(MainMenu, InvalidKeysOnTheSortingOptionsAreErasedToo) {
  for (const std::string keys : {"SZ", "SD", "SE", "S\r"}) {
    SCOPED_TRACE(keys);
    run_program_with_keys(TO_MENU_AL_O + keys);
    EXPECT_SCREEN(SORTING_OPTIONS);
    EXPECT_EQ(bell_count(), 0);
  }
}

TEST_F(MainMenu, TheSortingLettersSetTheSortKey) {
  const std::pair<std::string, int16_t> cases[] = {
      {"SW", SORT_BY_WEIGHT}, {"sh", SORT_BY_HEAT}, {"SP", SORT_BY_PHASE},
      {"SWSA", SORT_BY_NAME}, {"SWSM" "O\r", 2},  {"SWSR", -SORT_BY_WEIGHT},
  };
  for (const auto& [keys, sort_key] : cases) {
    SCOPED_TRACE(keys);
    run_program_with_keys(TO_MENU_AL_O + keys);
    EXPECT_EQ(program_state.sort_key, sort_key);
    EXPECT_ROW(4, MENU_TITLE);  // back on the main menu
  }
}

TEST_F(MainMenu, EachLetterLeadsToItsOperation) {
  struct Case {
    const char* keys;
    int row;
    const char* text;
  };
  const Case cases[] = {
      {"D", 1, "     SPECIES                          MOL. WT.  HF (298)"},
      {"e", 4, "           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO"},
      {"R", 3, "           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?"},
      {"c", 7, "           ENTER NUMBER OF SPECIES FOR REDUCED SUBSET"},
      {"F", 3, "                 ENTER FILENAME FOR OUTPUT FILE"},
      {"\x1b", 7, QUIT_QUESTION},
      {"SM", 4, "         ELEMENT LIST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    run_program_with_keys(TO_MENU_AL_O + c.keys);
    EXPECT_ROW(c.row, c.text);
  }
}

TEST_F(MainMenu, RReversesOnTheSortingOptions) {
  run_program_with_keys(TO_MENU_AL_O + "SRD");
  EXPECT_ROW(3, "   1 O2(REF)                           32.00        .00");
  EXPECT_ROW(9, "   7 AL(CR)                            26.98        .00");
  EXPECT_EQ(program_state.sort_key, -SORT_BY_NAME);
}

TEST(MainMenuEmptyList, AnyKeyLeadsToTheQuitQuestion) {
  ScratchDirectory directory;
  write_data_file(sample_species());
  for (const std::string key : {"S", "D", "Z", "\r", "E"}) {
    SCOPED_TRACE(key);
    // XX is in no species: the list is empty.
    run_program_with_keys("1\rXX\r\rA" + key);
    EXPECT_ROW(7, QUIT_QUESTION);
    EXPECT_EQ(program_state.menu_code, 9);
    EXPECT_TRUE(
        some_snapshot_shows(6, "                    │     SUBSET CONTAINS    0 SPECIES    │"));
  }
}

TEST(MainMenuDirect, ACountOfZeroOrLessTakesEveryKeyAsEsc) {
  for (int16_t count : {0, -4}) {
    SCOPED_TRACE(count);
    start_session("S");
    int16_t menu_code = 0;
    int16_t sort_key = SORT_BY_WEIGHT;
    EXPECT_EQ(run_until_end([&] { main_menu(count, menu_code, sort_key); }), -1);
    EXPECT_EQ(menu_code, 9);
    EXPECT_EQ(sort_key, SORT_BY_WEIGHT);
  }
}

TEST(MainMenuDirect, ReturnsTheCodeOfEachKey) {
  const std::pair<std::string, int16_t> cases[] = {
      {"D", 4}, {"E", 5}, {"R", 6}, {"C", 7}, {"F", 8}, {"\x1b", 9},
      {"SA", 1}, {"SW", 1}, {"SH", 1}, {"SP", 1}, {"SM", 2}, {"SR", 3}, {"S\x1b" "d", 4},
      {"xsxm", 2},
  };
  for (const auto& [keys, code] : cases) {
    SCOPED_TRACE(keys);
    start_session(keys);
    int16_t menu_code = 0;
    int16_t sort_key = -SORT_BY_NAME;
    EXPECT_EQ(run_until_end([&] { main_menu(5, menu_code, sort_key); }), -1);
    EXPECT_EQ(menu_code, code);
    EXPECT_EQ(keys_left(), 0);
    // M and R leave the sort key to the operation.
    if (code != 1) {
      EXPECT_EQ(sort_key, -SORT_BY_NAME);
    }
  }
}

}  // namespace
}  // namespace specx::testing
