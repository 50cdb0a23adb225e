// The list display: its two headings, the species rows, paging and the prompt.
#include "dialogue_fixture.h"
#include "sort/sort.h"

namespace specx::testing {
namespace {

constexpr char HEADING[] = "     SPECIES                          MOL. WT.  HF (298)";

// The sample list in name order, waiting at the prompt.
constexpr char SAMPLE_LIST[] = R"(

     SPECIES                          MOL. WT.  HF (298)

   1 AL(CR)                            26.98        .00
   2 AL(L)                             26.98       2.56
   3 AL2O3(CR)                        101.96   -1675.70
   4 ALCL3(G)                         133.34    -584.59
   5 H2O(G)                            18.02    -241.83
   6 HO0.5(G)                           9.01      39.00
   7 O2(REF)                           32.00        .00














    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

using SpeciesDisplay = DialogueTest;

TEST_F(SpeciesDisplay, ShowsHeadingAndRowsInListOrderWithoutAnElementColumn) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O + "D"), 1);
  EXPECT_SCREEN(SAMPLE_LIST);
}

TEST_F(SpeciesDisplay, AfterASortByAnElementShowsItsMolesColumn) {
  run_program_with_keys(TO_MENU_AL_O + "SMO\rD");
  EXPECT_SCREEN(R"(

     SPECIES                          MOL. WT.  HF (298)    MOLES O

   1 AL2O3(CR)                        101.96   -1675.70     3.00
   2 O2(REF)                           32.00        .00     2.00
   3 H2O(G)                            18.02    -241.83     1.00
   4 HO0.5(G)                           9.01      39.00      .50
   5 AL(CR)                            26.98        .00      .00
   6 AL(L)                             26.98       2.56      .00
   7 ALCL3(G)                         133.34    -584.59      .00














    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)");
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
  EXPECT_SCREEN(SAMPLE_LIST);
  EXPECT_EQ(bell_count(), 0);
}

TEST_F(SpeciesDisplay, EscReturnsToTheMainMenu) {
  run_program_with_keys(TO_MENU_AL_O + "D\x1b");
  EXPECT_ROW(4, "                    │              MAIN MENU              │");
  EXPECT_ROW(6, "                    │     SUBSET CONTAINS    7 SPECIES    │");
}

// Pages of the numbered list, waiting at the prompt.
constexpr char PAGE_1_TO_20[] = R"(

     SPECIES                          MOL. WT.  HF (298)

   1 S001                               1.00      -1.00
   2 S002                               2.00      -2.00
   3 S003                               3.00      -3.00
   4 S004                               4.00      -4.00
   5 S005                               5.00      -5.00
   6 S006                               6.00      -6.00
   7 S007                               7.00      -7.00
   8 S008                               8.00      -8.00
   9 S009                               9.00      -9.00
  10 S010                              10.00     -10.00
  11 S011                              11.00     -11.00
  12 S012                              12.00     -12.00
  13 S013                              13.00     -13.00
  14 S014                              14.00     -14.00
  15 S015                              15.00     -15.00
  16 S016                              16.00     -16.00
  17 S017                              17.00     -17.00
  18 S018                              18.00     -18.00
  19 S019                              19.00     -19.00
  20 S020                              20.00     -20.00

    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_21[] = R"(

     SPECIES                          MOL. WT.  HF (298)

  21 S021                              21.00     -21.00




















    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_2_TO_21[] = R"(

     SPECIES                          MOL. WT.  HF (298)

   2 S002                               2.00      -2.00
   3 S003                               3.00      -3.00
   4 S004                               4.00      -4.00
   5 S005                               5.00      -5.00
   6 S006                               6.00      -6.00
   7 S007                               7.00      -7.00
   8 S008                               8.00      -8.00
   9 S009                               9.00      -9.00
  10 S010                              10.00     -10.00
  11 S011                              11.00     -11.00
  12 S012                              12.00     -12.00
  13 S013                              13.00     -13.00
  14 S014                              14.00     -14.00
  15 S015                              15.00     -15.00
  16 S016                              16.00     -16.00
  17 S017                              17.00     -17.00
  18 S018                              18.00     -18.00
  19 S019                              19.00     -19.00
  20 S020                              20.00     -20.00
  21 S021                              21.00     -21.00

    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_21_TO_40[] = R"(

     SPECIES                          MOL. WT.  HF (298)

  21 S021                              21.00     -21.00
  22 S022                              22.00     -22.00
  23 S023                              23.00     -23.00
  24 S024                              24.00     -24.00
  25 S025                              25.00     -25.00
  26 S026                              26.00     -26.00
  27 S027                              27.00     -27.00
  28 S028                              28.00     -28.00
  29 S029                              29.00     -29.00
  30 S030                              30.00     -30.00
  31 S031                              31.00     -31.00
  32 S032                              32.00     -32.00
  33 S033                              33.00     -33.00
  34 S034                              34.00     -34.00
  35 S035                              35.00     -35.00
  36 S036                              36.00     -36.00
  37 S037                              37.00     -37.00
  38 S038                              38.00     -38.00
  39 S039                              39.00     -39.00
  40 S040                              40.00     -40.00

    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_26_TO_45[] = R"(

     SPECIES                          MOL. WT.  HF (298)

  26 S026                              26.00     -26.00
  27 S027                              27.00     -27.00
  28 S028                              28.00     -28.00
  29 S029                              29.00     -29.00
  30 S030                              30.00     -30.00
  31 S031                              31.00     -31.00
  32 S032                              32.00     -32.00
  33 S033                              33.00     -33.00
  34 S034                              34.00     -34.00
  35 S035                              35.00     -35.00
  36 S036                              36.00     -36.00
  37 S037                              37.00     -37.00
  38 S038                              38.00     -38.00
  39 S039                              39.00     -39.00
  40 S040                              40.00     -40.00
  41 S041                              41.00     -41.00
  42 S042                              42.00     -42.00
  43 S043                              43.00     -43.00
  44 S044                              44.00     -44.00
  45 S045                              45.00     -45.00

    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_6_TO_25[] = R"(

     SPECIES                          MOL. WT.  HF (298)

   6 S006                               6.00      -6.00
   7 S007                               7.00      -7.00
   8 S008                               8.00      -8.00
   9 S009                               9.00      -9.00
  10 S010                              10.00     -10.00
  11 S011                              11.00     -11.00
  12 S012                              12.00     -12.00
  13 S013                              13.00     -13.00
  14 S014                              14.00     -14.00
  15 S015                              15.00     -15.00
  16 S016                              16.00     -16.00
  17 S017                              17.00     -17.00
  18 S018                              18.00     -18.00
  19 S019                              19.00     -19.00
  20 S020                              20.00     -20.00
  21 S021                              21.00     -21.00
  22 S022                              22.00     -22.00
  23 S023                              23.00     -23.00
  24 S024                              24.00     -24.00
  25 S025                              25.00     -25.00

    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

constexpr char PAGE_41_TO_45[] = R"(

     SPECIES                          MOL. WT.  HF (298)

  41 S041                              41.00     -41.00
  42 S042                              42.00     -42.00
  43 S043                              43.00     -43.00
  44 S044                              44.00     -44.00
  45 S045                              45.00     -45.00
















    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)";

class Paging : public ::testing::Test {
 protected:
  void show(int species, const std::string& keys) {
    write_data_file(numbered_species(species));
    run_program_with_keys("1\rO\r\rAD" + keys);
    ASSERT_EQ(keys_left(), 0);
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
    EXPECT_SCREEN(PAGE_1_TO_20);
  }
}

TEST_F(Paging, TwentyOneSpecies) {
  show(21, "N");
  EXPECT_SCREEN(PAGE_21);
  show(21, "NN");
  EXPECT_SCREEN(PAGE_21);
  show(21, "NNP");
  EXPECT_SCREEN(PAGE_1_TO_20);
  show(21, "B");
  EXPECT_SCREEN(PAGE_2_TO_21);
}

TEST_F(Paging, FortyFiveSpecies) {
  show(45, "B");
  EXPECT_SCREEN(PAGE_26_TO_45);
  show(45, "BP");
  EXPECT_SCREEN(PAGE_6_TO_25);
  show(45, "BPN");
  EXPECT_SCREEN(PAGE_26_TO_45);
  show(45, "NN");
  EXPECT_SCREEN(PAGE_41_TO_45);
  show(45, "NNN");
  EXPECT_SCREEN(PAGE_41_TO_45);
  show(45, "nnt");
  EXPECT_SCREEN(PAGE_1_TO_20);
  show(45, "p");
  EXPECT_SCREEN(PAGE_1_TO_20);
  // Enter is the next page, as N is.
  show(45, "\r");
  EXPECT_SCREEN(PAGE_21_TO_40);
  show(45, "\r\r");
  EXPECT_SCREEN(PAGE_41_TO_45);
  show(45, "\rP");
  EXPECT_SCREEN(PAGE_1_TO_20);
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
  EXPECT_SCREEN(R"(

     SPECIES                          MOL. WT.  HF (298)    MOLES CL

   1 THIRD                              3.00        .00      .75
   2 FIRST                              1.00        .00      .25
   3 SECOND                             2.00        .00      .50


















    N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU^
)");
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
