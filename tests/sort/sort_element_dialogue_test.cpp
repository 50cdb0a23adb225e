// The sort-by-element dialogue as the user sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recio/recio.h"
#include "screen/screen.h"
#include "session.h"
#include "sort/sort.h"

namespace specx {
namespace {

using namespace specx::testing;

// The dialogue's screen while it waits for the answer (row 13).
const char* const DIALOGUE_ROWS[25] = {
    "", "", "", "",
    "         ELEMENT LIST",
    "",
    "         AL   O    FE",
    "",
    "         ENTER ELEMENT TO SORT OVER",
};

class SortElementDialogue : public ::testing::Test {
 protected:
  SortElementDialogue() : table(std::make_unique<SpeciesTable>()) {
    std::memset(table.get(), 0, sizeof(SpeciesTable));
    // Moles of AL, O and FE in slots 1 to 4; each column orders the slots differently.
    const float moles[5][4] = {{}, {0, 1, 3, 0}, {0, 2, 0, 1}, {0, 3, 1, 0}, {0, 0, 2, 2}};
    for (int s = 1; s <= 4; ++s) {
      std::memset(table->name[s], ' ', NAME_LENGTH);
      table->name[s][0] = static_cast<char>('A' + s);
      for (int j = 1; j <= 3; ++j) table->element_moles[s][j] = moles[s][j];
      table->order[s] = static_cast<int16_t>(s);
    }
    table->count = 4;
    std::memset(&elements, ' ', sizeof elements);
    std::memcpy(elements.symbol[1], "AL", 2);
    std::memcpy(elements.symbol[2], "O ", 2);
    std::memcpy(elements.symbol[3], "FE", 2);
  }

  int run_dialogue(const std::string& keys) {
    start_session(keys);
    // What the driver leaves: screen cleared, three empty lines, a console line pending.
    clear_screen();
    for (int k = 0; k < 3; ++k) put_marked_text("<");
    line_pending = true;
    return run_until_end([&] { choose_sort_element(*table, elements, 3, sort_key); });
  }

  std::vector<int> order() const {
    return std::vector<int>(table->order + 1, table->order + 1 + table->count);
  }

  static void expect_dialogue_screen(int except_row = -1) {
    for (int row = 0; row < 25; ++row) {
      if (row == except_row) continue;
      EXPECT_ROW(row, DIALOGUE_ROWS[row] ? DIALOGUE_ROWS[row] : "");
    }
  }

  std::unique_ptr<SpeciesTable> table;
  ElementList elements;
  int16_t sort_key = SORT_BY_NAME;
};

TEST_F(SortElementDialogue, ScreenWhileWaiting) {
  EXPECT_EQ(run_dialogue(""), 1);  // the input ends at the answer
  expect_dialogue_screen();
  EXPECT_EQ(cursor_row(), 13);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(sort_key, SORT_BY_NAME);
}

TEST_F(SortElementDialogue, ListedSymbolsAreAcceptedInEitherCase) {
  struct Case {
    std::string answer;
    int16_t key;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"al", 1, {3, 2, 1, 4}},
      {"AL", 1, {3, 2, 1, 4}},
      {"o", 2, {1, 4, 3, 2}},
      {"O ", 2, {1, 4, 3, 2}},
      {"fE", 3, {4, 2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer <" + c.answer + ">");
    for (int s = 1; s <= 4; ++s) table->order[s] = static_cast<int16_t>(s);
    sort_key = SORT_BY_NAME;
    EXPECT_EQ(run_dialogue(c.answer + "\r"), -1);
    EXPECT_EQ(sort_key, c.key);
    EXPECT_EQ(order(), c.order);
    expect_dialogue_screen(13);
    EXPECT_ROW(13, c.answer.substr(0, c.answer.find_last_not_of(' ') + 1));
    EXPECT_EQ(cursor_row(), 14);
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(bell_count(), 0);
  }
}

TEST_F(SortElementDialogue, AnythingElseRingsAndAsksAgain) {
  const std::string answers[] = {"AL x", " AL", "ALX", "AL.", "", "  ", "A", "SI", "L",
                                 "AL" + std::string(37, ' ') + "X", "\tAL"};
  for (const std::string& answer : answers) {
    SCOPED_TRACE("answer <" + answer + ">");
    for (int s = 1; s <= 4; ++s) table->order[s] = static_cast<int16_t>(s);
    sort_key = SORT_BY_NAME;
    EXPECT_EQ(run_dialogue(answer + "\r"), 1);  // the input ends at the second asking
    EXPECT_EQ(bell_count(), 1);
    expect_dialogue_screen();
    EXPECT_EQ(cursor_row(), 13);
    EXPECT_EQ(cursor_column(), 0);
    EXPECT_EQ(sort_key, SORT_BY_NAME);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST_F(SortElementDialogue, AcceptedAfterRejections) {
  EXPECT_EQ(run_dialogue("AL x\r AL\rfe\r"), -1);
  EXPECT_EQ(bell_count(), 2);
  expect_dialogue_screen(13);
  EXPECT_ROW(13, "fe");
  EXPECT_EQ(sort_key, 3);
  EXPECT_EQ(order(), (std::vector<int>{4, 2, 1, 3}));
}

TEST_F(SortElementDialogue, CharactersBeyondTheFortiethDoNotCount) {
  EXPECT_EQ(run_dialogue("AL" + std::string(38, ' ') + "XYZ\r"), -1);
  EXPECT_EQ(sort_key, 1);
}

}  // namespace
}  // namespace specx
