// The three editing operations: eliminate by name or number, remove by element
// (with its re-scan of the data file), and cut.
#include "dialogue_fixture.h"
#include "sort/sort.h"

namespace specx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char NOT_FOUND[] = "           SPECIES NOT FOUND IN SUBSET !!";
constexpr char NOT_FOUND_CAPS[] = "           SPECIES NOT FOUND IN SUBSET !! (USE CAPS ONLY)";
constexpr char ELIMINATE_PROMPT[] = "           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO";
constexpr char ELIMINATE_PROMPT_END[] = "           ELIMINATE FROM LIST. (◄──┘ FOR MENU)";
constexpr char QUIT_QUESTION[] = "           QUIT, OR RESTART PROGRAM? (ESC = `QUIT`)";
// The main menu's count line after a console read (row 5).
constexpr char COUNT_LINE_0[] = "                    │     SUBSET CONTAINS    0 SPECIES    │";

// The names of the working list, position by position, without their blanks.
std::vector<std::string> list_names() {
  std::vector<std::string> names;
  const SpeciesTable& table = program_state.table;
  for (int position = 1; position <= table.count; ++position) {
    std::string name(table.name[table.order[position]], NAME_LENGTH);
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

using Eliminate = DialogueTest;

TEST_F(Eliminate, AsksBelowEachAnswerUntilAnEmptyLine) {
  run_program_with_keys(TO_MENU_AL_O + "E3\r");
  // The menu's count line is ended first: the answer stands on row 7.
  EXPECT_SCREEN(R"(




           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)

3

           ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO
           ELIMINATE FROM LIST. (◄──┘ FOR MENU)
^













)");
  EXPECT_EQ(bell_count(), 0);
}

TEST_F(Eliminate, NumbersReferToTheListAsItStoodWhenTheDialogueBegan) {
  run_program_with_keys(TO_MENU_AL_O + "E3\r5\r\r");
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "ALCL3(G)", "HO0.5(G)", "O2(REF)"));
  // Back on the main menu, reached after a console read.
  EXPECT_ROW(5, "                    │     SUBSET CONTAINS    5 SPECIES    │");
}

TEST_F(Eliminate, SequenceNumbersAndNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"007", "O2(REF)"},
      {"00071", "O2(REF)"},         // the first four digits count
      {"7 AND MORE", "O2(REF)"},    // the number ends at the first blank
      {"AL2O3(CR)", "AL2O3(CR)"},
      {"AL2O3(CR)\rAL2O3(CR)", "AL2O3(CR)"},  // twice: one species goes
      {"2\r2", "AL(L)"},
  };
  for (const auto& [entries, gone] : cases) {
    SCOPED_TRACE(entries);
    run_program_with_keys(TO_MENU_AL_O + "E" + entries + "\r\r");
    std::vector<std::string> names = list_names();
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0);
    EXPECT_EQ(bell_count(), 0);
  }
}

TEST_F(Eliminate, EntriesThatNameNoSpeciesRingAndChangeNothing) {
  const std::pair<std::string, const char*> cases[] = {
      {"0", NOT_FOUND},
      {"8", NOT_FOUND},        // the list holds 7
      {"9999", NOT_FOUND},
      {"1X", NOT_FOUND},       // a digit, then no digits before the first blank
      {"3.5", NOT_FOUND},
      {"AL2O3", NOT_FOUND},
      {" AL2O3(CR)", NOT_FOUND},  // a leading blank: no hint
      {"al2o3(cr)", NOT_FOUND_CAPS},
      {"AL2O3(CR)                    X", NOT_FOUND},  // characters after the 29th
      {"~", NOT_FOUND_CAPS},
      {"ZN(CR)", NOT_FOUND},   // "Z" is 90: no hint
      {"[", NOT_FOUND_CAPS},   // 91
  };
  for (const auto& [entry, message] : cases) {
    SCOPED_TRACE(entry);
    run_program_with_keys(TO_MENU_AL_O + "E" + entry + "\r");
    EXPECT_ROW(7, entry);
    EXPECT_ROW(8, "");
    EXPECT_ROW(9, message);
    EXPECT_ROW(10, "");
    EXPECT_ROW(11, ELIMINATE_PROMPT);
    EXPECT_ROW(12, ELIMINATE_PROMPT_END);
    EXPECT_EQ(bell_count(), 1);

    run_program_with_keys(TO_MENU_AL_O + "E" + entry + "\r\r");
    EXPECT_EQ(list_names().size(), 7u);
  }
}

TEST_F(Eliminate, AnEntryBeginningAboveZIncludingCodePageLettersGetsTheHint) {
  run_program_with_keys(TO_MENU_AL_O + "E\x82TAIN\r");  // "éTAIN"
  EXPECT_ROW(7, "éTAIN");
  EXPECT_ROW(9, NOT_FOUND_CAPS);
  EXPECT_EQ(bell_count(), 1);
}

// Two names of 29 characters that differ only in the last one.
const std::string NAME_29_FIRST = std::string(28, 'N') + "1";
const std::string NAME_29_SECOND = std::string(28, 'N') + "2";

void write_twin_names_file() {
  write_data_file({
      make_species(NAME_29_FIRST, 1, 1.0f, 0.0f, {{"H", 1.0f}, {"O", 1.0f}}),
      make_species(NAME_29_SECOND, 2, 2.0f, 0.0f, {{"H", 1.0f}}),
  });
}

TEST_F(Eliminate, ANameIsComparedUpToItsTwentyNinthCharacter) {
  write_twin_names_file();
  run_program_with_keys("1\rH\r\rAE" + NAME_29_SECOND + "\r\r");
  EXPECT_THAT(list_names(), ElementsAre(NAME_29_FIRST));
  run_program_with_keys("1\rH\r\rAE" + std::string(28, 'N') + "3\r\r");
  EXPECT_EQ(list_names().size(), 2u);
  EXPECT_EQ(bell_count(), 1);
}

TEST_F(Eliminate, ANumberWithOtherCharactersNamesNoPositionInALongList) {
  // Taken digit by digit, "1X" would be 10 + 40 and "3.5" would be 30 - 2.
  write_data_file(numbered_species(100));
  for (const std::string entry : {"1X", "3.5", "12A4"}) {
    SCOPED_TRACE(entry);
    run_program_with_keys("1\rO\r\rAE" + entry + "\r\r");
    EXPECT_EQ(list_names().size(), 100u);
    EXPECT_EQ(bell_count(), 1);
  }
}

TEST_F(Eliminate, AfterAReversalTheListStaysUpsideDown) {
  run_program_with_keys(TO_MENU_AL_O + "SRE1\r\r");
  EXPECT_EQ(program_state.sort_key, -SORT_BY_NAME);
  EXPECT_THAT(list_names(),
              ElementsAre("HO0.5(G)", "H2O(G)", "ALCL3(G)", "AL2O3(CR)", "AL(L)", "AL(CR)"));
}

TEST_F(Eliminate, TheEmptyLineSortsAgainByTheSortKey) {
  run_program_with_keys(TO_MENU_AL_O + "SWE1\r2\r\r");
  EXPECT_EQ(program_state.sort_key, SORT_BY_WEIGHT);
  EXPECT_THAT(list_names(),
              ElementsAre("O2(REF)", "AL(L)", "AL(CR)", "H2O(G)", "HO0.5(G)"));
}

using Remove = DialogueTest;

TEST_F(Remove, ShowsTheQuestionTheSymbolsAndTheListForConfirmation) {
  run_program_with_keys(TO_MENU_AL_O + "R1\rcl\r");
  EXPECT_SCREEN(R"(



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            CL

           ELEMENT LIST OK? (◄──┘ = OK)

^






)");
  EXPECT_TRUE(some_snapshot_shows(10, "cl"));
}

TEST_F(Remove, AnElementTheSearchDidNotListIsFoundInTheDataFile) {
  run_program_with_keys(TO_MENU_AL_O + "R1\rCL\r\r");
  EXPECT_THAT(list_names(),
              ElementsAre("AL(CR)", "AL(L)", "AL2O3(CR)", "H2O(G)", "HO0.5(G)", "O2(REF)"));
  // The search list is not touched.
  EXPECT_EQ(program_state.element_count, 2);
}

TEST_F(Remove, LeavesTheListSortedByName) {
  run_program_with_keys(TO_MENU_AL_O + "SWR1\rO\r\r");
  EXPECT_EQ(program_state.sort_key, SORT_BY_NAME);
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "ALCL3(G)"));
}

TEST_F(Remove, ExaminesOnlyTheSpeciesStillInTheList) {
  // Eliminated first, AL2O3 is passed over by the scan; then every species with O goes.
  run_program_with_keys(TO_MENU_AL_O + "E3\r\rR2\rO\rH\r\r");
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "ALCL3(G)"));
  // After a cut the scan stops at the last species left.
  run_program_with_keys(TO_MENU_AL_O + "SRC3\rR1\rAL\r\r");
  EXPECT_THAT(list_names(), ElementsAre("H2O(G)", "HO0.5(G)", "O2(REF)"));
}

// The scan meets the first twin, which is no longer in the list, and must not take its
// elements for the second one's.
TEST_F(Remove, TheScanComparesNamesUpToTheirTwentyNinthCharacter) {
  write_twin_names_file();
  run_program_with_keys("1\rH\r\rAE1\r\rR1\rO\r\r");
  EXPECT_THAT(list_names(), ElementsAre(NAME_29_SECOND));
}

TEST_F(Remove, AFileOutOfNameOrderIsReportedAsSuch) {
  // Out of name order, the scan waits for a species it has already passed and runs
  // into the end of the file: the program stops with a report of its own, below the
  // message, so that the user knows the file is at fault and not a changed copy.
  write_data_file({
      make_species("B", 1, 1.0f, 0.0f, {{"O", 1.0f}}),
      make_species("A", 2, 1.0f, 0.0f, {{"O", 1.0f}}),
  });
  EXPECT_EQ(run_program_with_keys("1\rO\r\rAR1\rH\r\r"), 1);
  EXPECT_ROW(20, "           SEARCHING DATA FILE ......");
  EXPECT_EQ(end_stderr(), "\r\nrun-time error F6506: READ(SPECX.DAT)\r\n"
                          "- species not in name order (run specx-dat check)\r\n");
}

TEST_F(Remove, AFileOutOfOrderWhereTheListDoesNotMindIsScannedAsUsual) {
  // A comes after B, but the list (B and C) meets its species in order all the same.
  write_data_file({
      make_species("B", 1, 1.0f, 0.0f, {{"O", 1.0f}, {"H", 1.0f}}),
      make_species("A", 2, 1.0f, 0.0f, {{"H", 1.0f}}),
      make_species("C", 3, 1.0f, 0.0f, {{"O", 1.0f}}),
  });
  run_program_with_keys("1\rO\r\rAR1\rH\r\r");
  EXPECT_THAT(list_names(), ElementsAre("C"));
  // The run ends at the next wait, when the keys have run out.
  EXPECT_THAT(end_stderr(), HasSubstr("READ(CON)"));
}

TEST_F(Remove, ACountOfZeroReturnsAtOnce) {
  for (const std::string answer : {"0", ","}) {  // "," keeps the count of 0
    SCOPED_TRACE(answer);
    run_program_with_keys(TO_MENU_AL_O + "R" + answer + "\r");
    EXPECT_ROW(5, "                    │     SUBSET CONTAINS    7 SPECIES    │");
    EXPECT_EQ(list_names().size(), 7u);
    // The symbol prompt would have stood on row 9.
    EXPECT_FALSE(some_snapshot_shows(
        9, "           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN"));
  }
}

TEST_F(Remove, ANegativeCountReadsNoSymbolAndRemovesNothing) {
  run_program_with_keys(TO_MENU_AL_O + "SWR-1\r");
  EXPECT_SCREEN(R"(



           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

-1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST



           ELEMENT LIST OK? (◄──┘ = OK)

^






)");

  run_program_with_keys(TO_MENU_AL_O + "SWR-1\r\r");
  EXPECT_EQ(program_state.sort_key, SORT_BY_NAME);
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "AL2O3(CR)", "ALCL3(G)", "H2O(G)",
                                        "HO0.5(G)", "O2(REF)"));
}

TEST_F(Remove, ACountAboveTenAsksForTenSymbols) {
  run_program_with_keys(TO_MENU_AL_O + "R12\rA\rB\rC\rD\rE\rF\rG\rH\rI\rJ\r");
  EXPECT_EQ(program_state.removal_count, 10);
  EXPECT_ROW(14, "            A    B    C    D    E    F    G    H    I    J");
  EXPECT_EQ(keys_left(), 0);
}

TEST_F(Remove, AnyKeyButEnterAsksAgainOnACleanScreen) {
  run_program_with_keys(TO_MENU_AL_O + "R1\rCL\rN");
  EXPECT_SCREEN(R"(
           HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?
           (≤10)

^





















)");
  // The kept count is offered again by ",".
  run_program_with_keys(TO_MENU_AL_O + "R1\rCL\rN,\rO\r\r");
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "ALCL3(G)"));
}

TEST_F(Remove, ACountThatIsNoIntegerStopsTheProgram) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O + "Rx\r"), 1);
  EXPECT_THAT(end_stderr(), HasSubstr("READ(CON)"));
}

using Cut = DialogueTest;

TEST_F(Cut, KeepsTheFirstSpeciesInTheirOrder) {
  run_program_with_keys(TO_MENU_AL_O + "SRC3");  // the keys end while the number is typed
  // The menu's count line is ended first: the number stands on row 9.
  EXPECT_SCREEN(R"(







           ENTER NUMBER OF SPECIES FOR REDUCED SUBSET

3^















)");

  run_program_with_keys(TO_MENU_AL_O + "SRC3\r");
  EXPECT_THAT(list_names(), ElementsAre("O2(REF)", "HO0.5(G)", "H2O(G)"));
  EXPECT_EQ(program_state.sort_key, -SORT_BY_NAME);
  EXPECT_ROW(5, "                    │     SUBSET CONTAINS    3 SPECIES    │");
}

TEST_F(Cut, ANumberAtOrAboveTheCountChangesNothing) {
  for (const std::string number : {"7", "99", "32767"}) {
    SCOPED_TRACE(number);
    run_program_with_keys(TO_MENU_AL_O + "C" + number + "\r");
    EXPECT_EQ(list_names().size(), 7u);
  }
}

TEST_F(Cut, ZeroACommaAtTheFirstCutAndNegativeNumbersEmptyTheList) {
  for (const std::string number : {"0", ",", "-5", "-32768"}) {
    SCOPED_TRACE(number);
    run_program_with_keys(TO_MENU_AL_O + "C" + number + "\r");
    EXPECT_EQ(program_state.table.count, 0);
    EXPECT_ROW(5, COUNT_LINE_0);
    // Any key now leads to the quit question.
    run_program_with_keys(TO_MENU_AL_O + "C" + number + "\rD");
    EXPECT_ROW(7, QUIT_QUESTION);
  }
}

TEST_F(Cut, ALaterCommaRepeatsThePreviousNumber) {
  // The cut number is kept across a restart.
  run_program_with_keys(TO_MENU_AL_O + "C3\r\x1bQ" + TO_MENU_AL_O + "C,\r");
  EXPECT_THAT(list_names(), ElementsAre("AL(CR)", "AL(L)", "AL2O3(CR)"));
}

TEST_F(Cut, ACutNumberThatIsNoIntegerStopsTheProgram) {
  EXPECT_EQ(run_program_with_keys(TO_MENU_AL_O + "Cthree\r"), 1);
  EXPECT_THAT(end_stderr(), HasSubstr("READ(CON)"));
}

}  // namespace
}  // namespace specx::testing
