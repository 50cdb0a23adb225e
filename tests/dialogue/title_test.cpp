// The title screen that opens every cycle, and the help of the search choice.
#include "dialogue_fixture.h"
#include "screen/screen.h"

namespace specx::testing {
namespace {

void expect_title_rows() {
  EXPECT_ROW(0, "╔════════════════════════════════════════════════════════════════════════════╗");
  EXPECT_ROW(1, "║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║");
  EXPECT_ROW(2, "║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║");
  EXPECT_ROW(3, "║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║");
  EXPECT_ROW(4, "║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║");
  EXPECT_ROW(5, "║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║");
  EXPECT_ROW(6, "║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║");
  EXPECT_ROW(7, "╚════════════════════════════════════════════════════════════════════════════╝");
}

TEST(TitleScreen, DrawsTheFrameOnRowsZeroToSevenAndLeavesTheCursorOnRowEight) {
  start_session();
  // Leftovers of an earlier screen must not survive the title's clear.
  put_marked_text("                                                                   LEFTOVER<");
  show_title_screen();
  expect_title_rows();
  for (int row = 8; row < 25; ++row) EXPECT_ROW(row, "");
  EXPECT_EQ(cursor_row(), 8);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(keys_left(), 0);
}

TEST(TitleScreen, StartsTheProgramWithTheCountQuestionOnRowTen) {
  ScratchDirectory directory;
  write_data_file(sample_species());
  run_program_with_keys("");
  ASSERT_FALSE(snapshots().empty());
  const std::string& first_wait = snapshots().front();
  EXPECT_EQ(snapshot_row(first_wait, 0),
            "╔════════════════════════════════════════════════════════════════════════════╗");
  EXPECT_EQ(snapshot_row(first_wait, 7),
            "╚════════════════════════════════════════════════════════════════════════════╝");
  EXPECT_EQ(snapshot_row(first_wait, 8), "");
  EXPECT_EQ(snapshot_row(first_wait, 9), "");
  EXPECT_EQ(snapshot_row(first_wait, 10),
            "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)");
}

const char* const HELP_ROWS[25] = {
    "",
    "",
    "",
    "      OPTION `A` CAUSES THE PROGRAM TO CREATE A",
    "      LIST OF ALL SPECIES (FROM THE KAPRA TABLES) WHICH",
    "      CONTAIN ONE OR MORE OF THE PREVIOUSLY SPECIFIED",
    "      ELEMENTS. THE SPECIES IN THIS LIST MAY ALSO CONTAIN",
    "      ADDITIONAL ELEMENTS NOT EXPLICITLY ENTERED BY THE",
    "      USER. FOR EXAMPLE, IF THE ELEMENTS SPECIFIED ARE",
    "      AL AND O, THE SPECIES LIST WILL CONTAIN NOT ONLY",
    "      AL2O3, AL1O2 ETC., BUT WILL ALSO INCLUDE AL1LI1O2,",
    "      H2O1, AL1CL3 AND SO ON.",
    "",
    "      CHOICE `B` CAUSES SPECX TO CREATE A LIST OF SPECIES",
    "      CONTAINING ONLY THOSE ELEMENTS EXPLICITLY SPECIFIED",
    "      BY THE USER. FOR THE ELEMENTS AL AND O, THE SPECIES",
    "      LIST RETURNED BY THE PROGRAM WILL CONTAIN AL2O3,",
    "      AL1O2, O2, O3 ETC., BUT WILL NOT CONTAIN AL1CL3,",
    "      AL1LI1O2, OR H2O1.",
    "",
    "",
    "      HIT ANY KEY TO CONTINUE",
    "",
    "",
    "",
};

TEST(SearchHelp, ShowsTheHelpTextAndWaitsForOneKey) {
  start_session("");
  EXPECT_EQ(run_until_end([] { show_search_help(); }), 1);  // no key came
  for (int row = 0; row < 25; ++row) EXPECT_ROW(row, HELP_ROWS[row]);
  // The key is awaited at row 22, column 0.
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(cursor_column(), 0);
}

TEST(SearchHelp, EchoesItsKeyOnRowTwentyTwoAndReturns) {
  start_session("x");
  EXPECT_EQ(run_until_end([] { show_search_help(); }), -1);
  EXPECT_ROW(21, "      HIT ANY KEY TO CONTINUE");
  EXPECT_ROW(22, "X");
  EXPECT_ROW(23, "");
  EXPECT_EQ(keys_left(), 0);
}

}  // namespace
}  // namespace specx::testing
