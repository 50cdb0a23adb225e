// The title screen that opens every cycle, and the help of the search choice.
#include "dialogue_fixture.h"
#include "screen/screen.h"

namespace specx::testing {
namespace {

// The frame on rows 0 to 7, the cursor on row 8.
constexpr char TITLE_SCREEN[] = R"(
╔════════════════════════════════════════════════════════════════════════════╗
║               ▓▓▓▓▓▓  ▓▓▓▓▓▓   ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
║              ▓▓       ▓▓   ▓▓  ▓▓       ▓▓        ▓▓ ▓▓  INTERACTIVE INDEX ║
║               ▓▓▓▓▓   ▓▓▓▓▓▓   ▓▓▓▓▓    ▓▓         ▓▓▓     FOR THE KAPRA   ║
║                   ▓▓  ▓▓       ▓▓       ▓▓         ▓▓▓     THERMOCHEMICAL  ║
║                   ▓▓  ▓▓       ▓▓       ▓▓        ▓▓ ▓▓   TABLES (3RD. ED) ║
║              ▓▓▓▓▓▓   ▓▓       ▓▓▓▓▓▓▓   ▓▓▓▓▓▓  ▓▓   ▓▓                   ║
╚════════════════════════════════════════════════════════════════════════════╝
^
















)";

TEST(TitleScreen, DrawsTheFrameOnRowsZeroToSevenAndLeavesTheCursorOnRowEight) {
  start_session();
  // Leftovers of an earlier screen must not survive the title's clear.
  put_marked_text("                                                                   LEFTOVER<");
  show_title_screen();
  EXPECT_SCREEN(TITLE_SCREEN);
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

// The key is awaited at row 22, column 0.
constexpr char SEARCH_HELP[] = R"(



      OPTION `A` CAUSES THE PROGRAM TO CREATE A
      LIST OF ALL SPECIES (FROM THE KAPRA TABLES) WHICH
      CONTAIN ONE OR MORE OF THE PREVIOUSLY SPECIFIED
      ELEMENTS. THE SPECIES IN THIS LIST MAY ALSO CONTAIN
      ADDITIONAL ELEMENTS NOT EXPLICITLY ENTERED BY THE
      USER. FOR EXAMPLE, IF THE ELEMENTS SPECIFIED ARE
      AL AND O, THE SPECIES LIST WILL CONTAIN NOT ONLY
      AL2O3, AL1O2 ETC., BUT WILL ALSO INCLUDE AL1LI1O2,
      H2O1, AL1CL3 AND SO ON.

      CHOICE `B` CAUSES SPECX TO CREATE A LIST OF SPECIES
      CONTAINING ONLY THOSE ELEMENTS EXPLICITLY SPECIFIED
      BY THE USER. FOR THE ELEMENTS AL AND O, THE SPECIES
      LIST RETURNED BY THE PROGRAM WILL CONTAIN AL2O3,
      AL1O2, O2, O3 ETC., BUT WILL NOT CONTAIN AL1CL3,
      AL1LI1O2, OR H2O1.


      HIT ANY KEY TO CONTINUE
^


)";

TEST(SearchHelp, ShowsTheHelpTextAndWaitsForOneKey) {
  start_session("");
  EXPECT_EQ(run_until_end([] { show_search_help(); }), 1);  // no key came
  EXPECT_SCREEN(SEARCH_HELP);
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
