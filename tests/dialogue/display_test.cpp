// The list display: its two headings, the species rows, paging and the prompt.
#include "dialogue_fixture.h"
#include "sort/sort.h"

namespace specx::testing {
namespace {

constexpr char HEADING[] = "     SPECIES                          MOL. WT.  HF (298)";
constexpr char HEADING_MOLES_O[] =
    "     SPECIES                          MOL. WT.  HF (298)    MOLES O";
constexpr char PROMPT[] = "    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU";

using SpeciesDisplay = DialogueTest;

TEST_F(SpeciesDisplay, ShowsHeadingAndRowsInListOrderWithoutAnElementColumn) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O + "D"), 1);
  EXPECT_ROW(0, "");
  EXPECT_ROW(1, HEADING);
  EXPECT_ROW(2, "");
  EXPECT_ROW(3, "   1 AL(CR)                            26.98        .00");
  EXPECT_ROW(4, "   2 AL(L)                             26.98       2.56");
  EXPECT_ROW(5, "   3 AL2O3(CR)                        101.96   -1675.70");
  EXPECT_ROW(6, "   4 ALCL3(G)                         133.34    -584.59");
  EXPECT_ROW(7, "   5 H2O(G)                            18.02    -241.83");
  EXPECT_ROW(8, "   6 HO0.5(G)                           9.01      39.00");
  EXPECT_ROW(9, "   7 O2(REF)                           32.00        .00");
  for (int row = 10; row <= 23; ++row) EXPECT_ROW(row, "");
  EXPECT_ROW(24, PROMPT);
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 53);
}

TEST_F(SpeciesDisplay, AfterASortByAnElementShowsItsMolesColumn) {
  run_program_with_keys(TO_MENU_AL_O + "SMO\rD");
  EXPECT_ROW(1, HEADING_MOLES_O);
  EXPECT_ROW(3, "   1 AL2O3(CR)                        101.96   -1675.70     3.00");
  EXPECT_ROW(4, "   2 O2(REF)                           32.00        .00     2.00");
  EXPECT_ROW(5, "   3 H2O(G)                            18.02    -241.83     1.00");
  EXPECT_ROW(6, "   4 HO0.5(G)                           9.01      39.00      .50");
  EXPECT_ROW(7, "   5 AL(CR)                            26.98        .00      .00");
  EXPECT_ROW(8, "   6 AL(L)                             26.98       2.56      .00");
  EXPECT_ROW(9, "   7 ALCL3(G)                         133.34    -584.59      .00");
}

TEST_F(SpeciesDisplay, AReversedElementSortKeepsTheElementColumn) {
  run_program_with_keys(TO_MENU_AL_O + "SMAL\rSRD");
  EXPECT_EQ(program_state.sort_key, -1);
  EXPECT_ROW(1, "     SPECIES                          MOL. WT.  HF (298)    MOLES AL");
  EXPECT_ROW(9, "   7 AL2O3(CR)                        101.96   -1675.70     2.00");
}

TEST_F(SpeciesDisplay, OtherSortKeysShowNoElementColumn) {
  for (const std::string keys : {"SW", "SH", "SP", "SWSR", "SA"}) {
    SCOPED_TRACE(keys);
    run_program_with_keys(TO_MENU_AL_O + keys + "D");
    EXPECT_ROW(1, HEADING);
    EXPECT_EQ(screen_row(3).size(), 55u);  // the row ends with the heat of formation
  }
  run_program_with_keys(TO_MENU_AL_O + "SWD");
  EXPECT_ROW(3, "   1 ALCL3(G)                         133.34    -584.59");
  EXPECT_ROW(9, "   7 HO0.5(G)                           9.01      39.00");
}

TEST_F(SpeciesDisplay, NumbersThatDoNotFitShowAsAsterisks) {
  write_data_file({
      make_species("BIG(CR)", 1, 10000.0f, -10000.0f, {{"O", 1.0f}}),
      make_species("SMALL(CR)", 2, 9999.99f, -9999.99f, {{"O", 1.0f}}),
  });
  run_program_with_keys("1\rO\r\rAD");
  EXPECT_ROW(3, "   1 BIG(CR)                         *******   ********");
  EXPECT_ROW(4, "   2 SMALL(CR)                       9999.99   -9999.99");
}

TEST_F(SpeciesDisplay, AnInvalidKeyRewritesThePromptInPlace) {
  run_program_with_keys(TO_MENU_AL_O + "DX" + std::string(1, '\0') + "7");
  EXPECT_EQ(keys_left(), 0);
  EXPECT_ROW(3, "   1 AL(CR)                            26.98        .00");
  EXPECT_ROW(23, "");
  EXPECT_ROW(24, PROMPT);
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 53);
  EXPECT_EQ(bell_count(), 0);
}

TEST_F(SpeciesDisplay, EscReturnsToTheMainMenu) {
  run_program_with_keys(TO_MENU_AL_O + "D\x1b");
  EXPECT_ROW(4, "                    │              MAIN MENU              │");
  EXPECT_ROW(6, "                    │     SUBSET CONTAINS    7 SPECIES    │");
}

// The position and name that open a row of the numbered list, e.g. "  26 S026".
std::string row_start(int row) { return screen_row(row).substr(0, 9); }

class Paging : public ::testing::Test {
 protected:
  void show(int species, const std::string& keys) {
    write_data_file(numbered_species(species));
    run_program_with_keys("1\rO\r\rAD" + keys);
    ASSERT_EQ(keys_left(), 0);
  }
  // Rows 3 on show positions first to last, the rest of the page is blank.
  void expect_page(int first, int last) {
    SCOPED_TRACE("page " + std::to_string(first) + " to " + std::to_string(last));
    for (int row = 3; row <= 22; ++row) {
      const int position = first + row - 3;
      if (position > last) {
        EXPECT_ROW(row, "");
      } else {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%4d S%03d", position, position);
        EXPECT_EQ(row_start(row), expected) << "row " << row;
      }
    }
    EXPECT_ROW(24, PROMPT);
  }
  ScratchDirectory directory;
};

TEST_F(Paging, ARowOfTheNumberedListStandsAtItsColumns) {
  show(45, "B");
  EXPECT_ROW(3, "  26 S026                              26.00     -26.00");
}

TEST_F(Paging, TwentySpeciesFillOnePageThatEveryKeyShowsAgain) {
  for (const std::string keys : {"", "N", "\r", "B", "P", "T", "nnbpt"}) {
    SCOPED_TRACE(keys);
    show(20, keys);
    expect_page(1, 20);
  }
}

TEST_F(Paging, TwentyOneSpecies) {
  show(21, "N");
  expect_page(21, 21);
  show(21, "NN");
  expect_page(21, 21);
  show(21, "NNP");
  expect_page(1, 20);
  show(21, "B");
  expect_page(2, 21);
}

TEST_F(Paging, FortyFiveSpecies) {
  show(45, "B");
  expect_page(26, 45);
  show(45, "BP");
  expect_page(6, 25);
  show(45, "BPN");
  expect_page(26, 45);
  show(45, "NN");
  expect_page(41, 45);
  show(45, "NNN");
  expect_page(41, 45);
  show(45, "nnt");
  expect_page(1, 20);
  show(45, "p");
  expect_page(1, 20);
  // Enter is the next page, as N is.
  show(45, "\r");
  expect_page(21, 40);
  show(45, "\r\r");
  expect_page(41, 45);
  show(45, "\rP");
  expect_page(1, 20);
}

TEST(DisplayDirect, ShowsThePositionsOfTheOrderArray) {
  start_session("");
  static SpeciesTable table;
  table = SpeciesTable{};
  const char* names[] = {"FIRST", "SECOND", "THIRD"};
  for (int slot = 1; slot <= 3; ++slot) {
    std::memset(table.name[slot], ' ', NAME_LENGTH);
    std::memcpy(table.name[slot], names[slot - 1], std::strlen(names[slot - 1]));
    table.molecular_weight[slot] = static_cast<float>(slot);
    table.element_moles[slot][3] = 0.25f * static_cast<float>(slot);
  }
  table.order[1] = 3;
  table.order[2] = 1;
  table.order[3] = 2;
  table.count = 3;
  // The display always follows a console write.
  static constexpr Field BLANK_RECORD[] = {text(" ")};
  console_write(layout_of(BLANK_RECORD));
  run_until_end([] { display_species(table, 3, 3, "CL"); });
  EXPECT_ROW(1, "     SPECIES                          MOL. WT.  HF (298)    MOLES CL");
  EXPECT_ROW(3, "   1 THIRD                              3.00        .00      .75");
  EXPECT_ROW(4, "   2 FIRST                              1.00        .00      .25");
  EXPECT_ROW(5, "   3 SECOND                             2.00        .00      .50");
  EXPECT_ROW(6, "");
}

// The last element key (10) shows the moles of the tenth column; the first key past the
// elements (11, the name) shows none.
TEST(DisplayDirect, TheTenthElementKeyShowsItsColumn) {
  struct Case {
    int16_t key;
    const char* heading;
    const char* first_row;
  } cases[] = {
      {10, "     SPECIES                          MOL. WT.  HF (298)    MOLES SI",
       "   1 FIRST                              1.00        .00     4.50"},
      {11, "     SPECIES                          MOL. WT.  HF (298)",
       "   1 FIRST                              1.00        .00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    start_session("");
    static SpeciesTable table;
    table = SpeciesTable{};
    std::memset(table.name[1], ' ', NAME_LENGTH);
    std::memcpy(table.name[1], "FIRST", 5);
    table.molecular_weight[1] = 1.0f;
    table.element_moles[1][9] = 9.0f;
    table.element_moles[1][10] = 4.5f;
    table.order[1] = 1;
    table.count = 1;
    static constexpr Field BLANK_RECORD[] = {text(" ")};
    console_write(layout_of(BLANK_RECORD));
    const int16_t key = c.key;
    run_until_end([key] { display_species(table, 1, key, "SI"); });
    EXPECT_ROW(1, c.heading);
    EXPECT_ROW(3, c.first_row);
  }
}

}  // namespace
}  // namespace specx::testing
