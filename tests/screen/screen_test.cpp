// TextScreen on the emulated PC: rows as a person sees them, and the BIOS cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"
#include "session.h"

namespace specx {
namespace {

using testing::cursor_column;
using testing::cursor_row;
using testing::screen_row;
using testing::start_session;

void set_cursor(int row, int column) {
  bios_set_cursor(the_pc, the_pc.active_page, static_cast<uint8_t>(row),
                  static_cast<uint8_t>(column));
}

const uint8_t* colour_page(int page) {
  return video_segment(the_pc, static_cast<uint16_t>(0xB800 + page * 0x100));
}

// Fills every row of colour page 0 with a recognisable text: "ROW 00", "ROW 01", ...
// straight into video memory (a TextScreen write on rows 23 and 24 would scroll).
void fill_rows() {
  uint8_t* page = video_segment(the_pc, 0xB800);
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    char text[8];
    std::snprintf(text, sizeof text, "ROW %02d", row);
    for (int i = 0; i < 6; ++i) page[(row * 80 + i) * 2] = static_cast<uint8_t>(text[i]);
  }
}

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { start_session(); }
};

TEST_F(TextScreenTest, TextEndingInLineMarkerBreaksTheLine) {
  put_marked_text("HELLO<");
  EXPECT_ROW(0, "HELLO");
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, IndentedLineIsComposedFromTwoTexts) {
  set_cursor(10, 0);
  put_marked_text("           _");
  put_marked_text("HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?_");
  put_marked_text(" (\xF3 10)<");
  EXPECT_ROW(10, "           HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH? (≤ 10)");
  EXPECT_EQ(cursor_row(), 11);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, TextEndingInTextMarkerLeavesCursorAfterIt) {
  set_cursor(5, 11);
  put_marked_text("ABCDE_");
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 16);
  put_marked_text("FG<");
  EXPECT_ROW(5, "           ABCDEFG");
}

TEST_F(TextScreenTest, LoneLineMarkerWritesNothingAndMovesDown) {
  set_cursor(4, 30);
  put_marked_text("<");
  EXPECT_ROW(4, "");
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, LoneLineMarkerOnRow22ThenNextTextScrolls) {
  fill_rows();
  set_cursor(22, 0);
  put_marked_text("<");
  EXPECT_EQ(cursor_row(), 23);
  EXPECT_ROW(0, "ROW 00") << "nothing scrolled yet";
  put_marked_text("NEW<");
  EXPECT_ROW(0, "ROW 01");
  EXPECT_ROW(22, "NEW 23") << "the text lands on row 22 after the scroll";
  EXPECT_ROW(23, "ROW 24");
  EXPECT_ROW(24, "");
  EXPECT_EQ(cursor_row(), 23);
}

TEST_F(TextScreenTest, CursorOnRow23Or24ScrollsOnceThenWrites) {
  struct Case {
    int row;
    int written_row;
  } cases[] = {{23, 22}, {24, 23}};
  for (const Case& c : cases) {
    start_session();
    fill_rows();
    set_cursor(c.row, 0);
    put_marked_text("XY<");
    EXPECT_ROW(0, "ROW 01") << "from row " << c.row;
    EXPECT_ROW(c.written_row, "XY" + std::string(c.row == 23 ? "W 23" : "W 24"))
        << "the short text leaves the rest of the scrolled row";
    EXPECT_ROW(24, "") << "the new bottom row is blank";
    EXPECT_EQ(cursor_row(), c.written_row + 1);
    EXPECT_EQ(cursor_column(), 0);
  }
}

TEST_F(TextScreenTest, ScrolledInRowHasNormalAttribute) {
  the_pc.video_memory[0x8000 + (24 * 80) * 2 + 1] = 0x70;
  set_cursor(24, 0);
  put_marked_text("<");
  const uint8_t* page = colour_page(0);
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(page[(24 * 80 + column) * 2], ' ');
    EXPECT_EQ(page[(24 * 80 + column) * 2 + 1], NORMAL_ATTRIBUTE);
  }
}

TEST_F(TextScreenTest, EightyFiveCharactersShowSeventyNineAndBreak) {
  fill_rows();
  set_cursor(3, 0);
  std::string text;
  for (int i = 0; i < 85; ++i) text += static_cast<char>('A' + i % 26);
  // Column 79 of row 3 holds a mark that must survive.
  the_pc.video_memory[0x8000 + (3 * 80 + 79) * 2] = '#';
  put_marked_text((text + "<").c_str());
  EXPECT_ROW(3, text.substr(0, 79) + "#");
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_ROW(4, "ROW 04") << "characters 80 to 85 are never shown";
}

TEST_F(TextScreenTest, EightiethCharacterEndsTextWithoutMarker) {
  // 80 characters and then an end-of-text marker: the 80th ends the line.
  std::string text(80, 'Z');
  set_cursor(2, 0);
  put_marked_text((text + "_").c_str());
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_ROW(2, std::string(79, 'Z'));
}

TEST_F(TextScreenTest, SeventyNineCharactersWithTextMarkerStayOnRow) {
  set_cursor(2, 0);
  put_marked_text((std::string(79, 'Q') + "_").c_str());
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_EQ(cursor_column(), 79);
  put_marked_text("R_");
  EXPECT_ROW(2, std::string(79, 'Q')) << "column 79 is never written";
  EXPECT_EQ(cursor_column(), 79);
}

TEST_F(TextScreenTest, TextFromColumn75ShowsFourCharactersAndBreaks) {
  set_cursor(7, 75);
  put_marked_text("0123456789<");
  EXPECT_ROW(7, std::string(75, ' ') + "0123");
  EXPECT_EQ(cursor_row(), 8);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, ShortTextOverLongerLeavesTail) {
  put_marked_text("LONGER TEXT HERE<");
  set_cursor(0, 0);
  put_marked_text("SHORT<");
  EXPECT_ROW(0, "SHORTR TEXT HERE");
}

TEST_F(TextScreenTest, WrittenCellsGetNormalAttribute) {
  the_pc.video_memory[0x8000 + 1] = 0x70;
  put_marked_text("A_");
  EXPECT_EQ(colour_page(0)[0], 'A');
  EXPECT_EQ(colour_page(0)[1], NORMAL_ATTRIBUTE);
}

TEST_F(TextScreenTest, ControlBytesAreVisibleCharacters) {
  put_marked_text("\x11\xC4\xC4\xD9<");
  EXPECT_ROW(0, "◄──┘");
  const char with_controls[] = {'A', 7, 13, 10, 'B', '<', 0};
  start_session();
  put_marked_text(with_controls);
  EXPECT_EQ(colour_page(0)[2], 7);
  EXPECT_EQ(colour_page(0)[4], 13);
  EXPECT_EQ(colour_page(0)[6], 10);
  EXPECT_EQ(colour_page(0)[8], 'B');
  EXPECT_EQ(testing::bell_count(), 0) << "byte 7 in a text is drawn, not rung";
}

TEST_F(TextScreenTest, MarkerPrefixSetsMarkersForOneText) {
  // "_", then X (new end of text), then Y (new end of line).
  set_cursor(1, 0);
  put_marked_text("_XYA<B_CX");
  EXPECT_ROW(1, "A<B_C");
  EXPECT_EQ(cursor_row(), 1) << "X ends the text without a line break";
  EXPECT_EQ(cursor_column(), 5);
  put_marked_text("_XYDEFY");
  EXPECT_ROW(1, "A<B_CDEF");
  EXPECT_EQ(cursor_row(), 2) << "Y ends the line";
  EXPECT_EQ(cursor_column(), 0);
  put_marked_text("GH_");
  put_marked_text("I<");
  EXPECT_ROW(2, "GHI") << "the defaults are back for the next call";
}

TEST_F(TextScreenTest, PrefixMakingBothMarkersEqualEndsTheLine) {
  put_marked_text("_ZZAB-ZCD");
  EXPECT_ROW(0, "AB-");
  EXPECT_EQ(cursor_row(), 1);
}

TEST_F(TextScreenTest, TextStartingWithTextMarkerIsReadAsPrefix) {
  set_cursor(3, 0);
  put_marked_text("_ab<cdb");   // a ends the text, b ends the line: "<cd" is shown
  EXPECT_ROW(3, "<cd");
  EXPECT_EQ(cursor_row(), 4);
}

TEST_F(TextScreenTest, ClearScreenBlanksPageAndHomesCursor) {
  fill_rows();
  the_pc.video_memory[0x8000 + 101] = 0x70;
  set_cursor(12, 40);
  clear_screen();
  for (int row = 0; row < SCREEN_ROWS; ++row) EXPECT_ROW(row, "");
  for (int offset = 1; offset < PAGE_BYTES; offset += 2) {
    ASSERT_EQ(colour_page(0)[offset], NORMAL_ATTRIBUTE) << "offset " << offset;
  }
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, ClearLineBlanksCursorRowOnly) {
  fill_rows();
  set_cursor(9, 33);
  clear_line();
  EXPECT_ROW(8, "ROW 08");
  EXPECT_ROW(9, "");
  EXPECT_ROW(10, "ROW 10");
  EXPECT_EQ(cursor_row(), 9);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, CursorUpMovesToColumnZeroOfRowAbove) {
  set_cursor(6, 20);
  cursor_up();
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 0);
}

TEST_F(TextScreenTest, CursorUpOnRowZeroChangesNothing) {
  set_cursor(0, 20);
  cursor_up();
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 20);
}

TEST_F(TextScreenTest, BeepRingsWithoutMovingCursorOrDrawing) {
  set_cursor(4, 4);
  beep();
  EXPECT_EQ(testing::bell_count(), 1);
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_column(), 4);
  EXPECT_ROW(4, "");
}

TEST_F(TextScreenTest, DisplayAndInterruptsAreOnAfterEveryDraw) {
  the_pc.mode_control_value = 0;
  the_pc.display_enabled = false;
  put_marked_text("A<");
  EXPECT_EQ(the_pc.mode_control_value, 0x2D);
  EXPECT_TRUE(the_pc.display_enabled);
  EXPECT_TRUE(the_pc.interrupts_enabled);
}

TEST_F(TextScreenTest, MonochromeModeDrawsOnMonochromePage) {
  the_pc.video_mode = 7;
  the_pc.mode_control_value = 0;
  set_cursor(2, 3);
  put_marked_text("MONO<");
  EXPECT_ROW(2, "   MONO");
  const uint8_t* mono = video_segment(the_pc, 0xB000);
  EXPECT_EQ(mono[(2 * 80 + 3) * 2], 'M');
  EXPECT_EQ(colour_page(0)[(2 * 80 + 3) * 2], ' ') << "the colour page is not touched";
  EXPECT_EQ(the_pc.mode_control_value, 0x09);
  EXPECT_TRUE(the_pc.interrupts_enabled);
}

TEST_F(TextScreenTest, ColourModeTwoWorksLikeThree) {
  the_pc.video_mode = 2;
  put_marked_text("TWO<");
  EXPECT_ROW(0, "TWO");
}

TEST_F(TextScreenTest, ColourPageThreeUsesItsSegmentAndCursor) {
  the_pc.active_page = 3;
  bios_set_cursor(the_pc, 3, 1, 2);
  bios_set_cursor(the_pc, 0, 20, 20);
  put_marked_text("PAGE3<");
  EXPECT_EQ(colour_page(3)[(1 * 80 + 2) * 2], 'P');
  EXPECT_EQ(the_pc.cursor_row[3], 2);
  EXPECT_EQ(the_pc.cursor_column[3], 0);
  EXPECT_EQ(the_pc.cursor_row[0], 20) << "page 0's cursor is left alone";
  EXPECT_EQ(colour_page(0)[(1 * 80 + 2) * 2], ' ');
}

// In these modes and pages every operation but beep does nothing at all.
TEST_F(TextScreenTest, UnsupportedModesAndPagesDrawNothingAndKeepCursor) {
  struct Case {
    uint8_t mode;
    uint8_t page;
  } cases[] = {{1, 0}, {4, 0}, {3, 4}, {0, 0}, {6, 0}};
  for (const Case& c : cases) {
    start_session();
    uint8_t before[VIDEO_MEMORY_BYTES];
    std::memcpy(before, the_pc.video_memory, sizeof before);
    the_pc.video_mode = c.mode;
    the_pc.active_page = c.page;
    bios_set_cursor(the_pc, c.page, 23, 40);
    put_marked_text("SOMETHING<");
    clear_line();
    clear_screen();
    cursor_up();
    put_marked_text("<");
    EXPECT_EQ(std::memcmp(before, the_pc.video_memory, sizeof before), 0)
        << "mode " << int(c.mode) << " page " << int(c.page);
    EXPECT_EQ(the_pc.cursor_row[c.page], 23) << "mode " << int(c.mode);
    EXPECT_EQ(the_pc.cursor_column[c.page], 40) << "mode " << int(c.mode);
    beep();
    EXPECT_EQ(testing::bell_count(), 1) << "beep still rings in mode " << int(c.mode);
  }
}

TEST_F(TextScreenTest, ModeChangeBetweenCallsIsPickedUp) {
  the_pc.video_mode = 1;
  put_marked_text("LOST<");
  the_pc.video_mode = 3;
  put_marked_text("SEEN<");
  EXPECT_ROW(0, "SEEN");
  EXPECT_EQ(cursor_row(), 1);
}

TEST_F(TextScreenTest, TeletypeOutputAndTextScreenShareTheCursor) {
  put_marked_text("PROMPT? _");
  const char typed[] = "42";
  dos_write_stdout(the_pc, typed, 2);
  put_marked_text(" OK<");
  EXPECT_ROW(0, "PROMPT? 42 OK");
}

}  // namespace
}  // namespace specx
