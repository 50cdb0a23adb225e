// The element list dialogue below the title: the count, the symbols, the list shown
// back and its confirmation.
#include "dialogue_fixture.h"

namespace specx::testing {
namespace {

constexpr char SYMBOL_PROMPT[] =
    "           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN";
constexpr char LIST_HEADER[] = "           ELEMENT LIST";
constexpr char LIST_QUESTION[] = "           ELEMENT LIST OK? (◄──┘ = OK)";

using ElementEntry = DialogueTest;

std::string symbol(int slot) { return std::string(program_state.elements.symbol[slot], 2); }

TEST_F(ElementEntry, AsksBelowTheTitleAndShowsTheListForConfirmation) {
  EXPECT_EQ(run_program_with_keys("2\rAL\ro\r"), 1);  // the keys end at the confirmation
  // Each symbol was erased from row 15 once typed; the answer is awaited, and echoed,
  // at row 23.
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
2


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            AL   O

           ELEMENT LIST OK? (◄──┘ = OK)

^

)");
  // Both symbols were typed on row 15, as typed.
  EXPECT_TRUE(some_snapshot_shows(15, "AL"));
  EXPECT_TRUE(some_snapshot_shows(15, "o"));
  EXPECT_EQ(program_state.element_count, 2);
  EXPECT_EQ(symbol(1), "AL");
  EXPECT_EQ(symbol(2), "O ");
}

TEST_F(ElementEntry, EnterConfirmsTheListAndClearsTheScreenForTheSearchChoice) {
  run_program_with_keys("2\rAL\rO\r\r");
  EXPECT_SCREEN(R"(


           A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS FROM LIST
           B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM LIST


           CHOOSE `A` OR `B` (`H` FOR HELP)
^

















)");
}

TEST_F(ElementEntry, SymbolsAreCutToTwoCharactersFoldedAndPadded) {
  run_program_with_keys("4\ral\rCl3\r\rc\r");
  EXPECT_ROW(19, "            AL   CL        C");
  EXPECT_EQ(symbol(1), "AL");
  EXPECT_EQ(symbol(2), "CL");
  EXPECT_EQ(symbol(3), "  ");
  EXPECT_EQ(symbol(4), "C ");
}

TEST_F(ElementEntry, ACountAboveTenReadsExactlyTenSymbols) {
  run_program_with_keys("12\rH\rHE\rLI\rBE\rB\rC\rN\rO\rF\rNE\r");
  EXPECT_EQ(keys_left(), 0);
  EXPECT_EQ(program_state.element_count, 10);
  EXPECT_ROW(19, "            H    HE   LI   BE   B    C    N    O    F    NE");
  EXPECT_ROW(21, LIST_QUESTION);
  EXPECT_EQ(cursor_row(), 23);
}

TEST_F(ElementEntry, ACountBelowOneReadsNoSymbolAndShowsAnEmptyList) {
  for (const char* count : {"0", "-3"}) {
    SCOPED_TRACE(count);
    run_program_with_keys(std::string(count) + "\r");
    EXPECT_ROW(14, SYMBOL_PROMPT);
    EXPECT_ROW(17, LIST_HEADER);
    EXPECT_ROW(19, "");
    EXPECT_ROW(21, LIST_QUESTION);
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(program_state.element_count, std::stoi(count));
  }
  // Enter accepts the empty list.
  run_program_with_keys("0\r\r");
  EXPECT_ROW(6, "           CHOOSE `A` OR `B` (`H` FOR HELP)");
}

TEST_F(ElementEntry, AnyKeyButEnterRejectsTheListAndAsksAgainWithoutTheTitle) {
  for (const char* reject : {"N", "Y", "\x1b", " "}) {
    SCOPED_TRACE(static_cast<int>(reject[0]));
    run_program_with_keys(std::string("2\rAL\rO\r") + reject + "1\rc\r");
    // The pending list display first ends its line: the count stands on row 4.
    EXPECT_SCREEN(R"(


           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)

1


           ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A CARRIAGE RETURN


           ELEMENT LIST

            C

           ELEMENT LIST OK? (◄──┘ = OK)

^








)");
    EXPECT_TRUE(some_snapshot_shows(8, "c"));
    EXPECT_EQ(program_state.element_count, 1);
  }
}

TEST_F(ElementEntry, ANonIntegerCountGoesBackToTheTitleAndTheQuestionBelowIt) {
  run_program_with_keys("two\r1\rO\r");
  EXPECT_TRUE(some_snapshot_shows(11, "two"));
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

TEST_F(ElementEntry, ShowElementListWritesTheHeaderTheSymbolsAndTheQuestion) {
  start_session();
  ElementList list{};
  std::memcpy(list.symbol[1], "FE", 2);
  std::memcpy(list.symbol[2], "O ", 2);
  std::memcpy(list.symbol[3], "XX", 2);  // beyond the count: not shown
  show_element_list(list, 2);
  // No console line was pending, so the first record shows nothing on row 0.
  EXPECT_SCREEN(R"(


           ELEMENT LIST

            FE   O

           ELEMENT LIST OK? (◄──┘ = OK)

^
















)");
}

}  // namespace
}  // namespace specx::testing
