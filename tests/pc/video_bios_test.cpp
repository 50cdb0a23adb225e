#include <gtest/gtest.h>

#include "pc_fixture.h"

namespace specx::pc_testing {
namespace {

using VideoBiosTest = PcTest;

TEST_F(VideoBiosTest, ResetBlanksEveryPageAndHomesEveryCursor) {
  the_pc.video_memory[0] = 'X';
  the_pc.video_memory[0x8001] = 0x70;
  the_pc.video_memory[0xF000 + 3998] = 'Y';
  the_pc.video_mode = 7;
  the_pc.active_page = 2;
  the_pc.cursor_row[5] = 9;
  the_pc.end_stdout_length = 4;
  reset_pc(the_pc);
  for (size_t offset = 0; offset < VIDEO_MEMORY_BYTES; offset += 2) {
    ASSERT_EQ(the_pc.video_memory[offset], ' ') << offset;
    ASSERT_EQ(the_pc.video_memory[offset + 1], NORMAL_ATTRIBUTE) << offset;
  }
  uint8_t mode = 0, page = 9;
  bios_get_video_state(the_pc, mode, page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(page, 0);
  for (int p = 0; p < BIOS_PAGE_COUNT; ++p) {
    EXPECT_EQ(the_pc.cursor_row[p], 0);
    EXPECT_EQ(the_pc.cursor_column[p], 0);
  }
  EXPECT_EQ(the_pc.end_stdout_length, 0);
  EXPECT_EQ(the_pc.frontend.context, &script) << "the front end is kept";
}

TEST_F(VideoBiosTest, DisplayedPageFollowsModeAndPage) {
  EXPECT_EQ(displayed_page(the_pc), the_pc.video_memory + 0x8000);
  the_pc.active_page = 3;
  EXPECT_EQ(displayed_page(the_pc), the_pc.video_memory + 0xB000);
  EXPECT_EQ(video_segment(the_pc, 0xBB00), the_pc.video_memory + 0xB000);
  the_pc.video_mode = 7;
  EXPECT_EQ(displayed_page(the_pc), the_pc.video_memory);
  the_pc.video_mode = 4;
  EXPECT_EQ(displayed_page(the_pc), nullptr);
  the_pc.video_mode = 3;
  the_pc.active_page = 8;
  EXPECT_EQ(displayed_page(the_pc), nullptr);
}

TEST_F(VideoBiosTest, EachPageKeepsItsOwnCursor) {
  bios_set_cursor(the_pc, 0, 10, 20);
  bios_set_cursor(the_pc, 1, 3, 4);
  uint8_t row = 0, column = 0;
  bios_read_cursor(the_pc, 0, row, column);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(column, 20);
  bios_read_cursor(the_pc, 1, row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 4);
  the_pc.active_page = 1;
  write_stdout("Q");
  EXPECT_EQ(row_text(3), "    Q");
  bios_read_cursor(the_pc, 0, row, column);
  EXPECT_EQ(column, 20) << "page 0's cursor does not move with page 1's output";
}

TEST_F(VideoBiosTest, TeletypeWritesCharactersAndKeepsAttributes) {
  the_pc.video_memory[0x8000 + 1] = 0x70;
  write_stdout(std::string("A\0\x1b", 3));
  EXPECT_EQ(row_text(0), std::string("A\0\x1b", 3));
  EXPECT_EQ(attribute_at(0, 0), 0x70) << "the teletype leaves the attribute as it is";
  EXPECT_EQ(cursor_column(), 3);
}

TEST_F(VideoBiosTest, BellRingsWithoutMovingTheCursor) {
  set_cursor(4, 7);
  write_stdout("\a");
  EXPECT_EQ(script.bells, 1);
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_column(), 7);
  EXPECT_EQ(row_text(4), "");
}

TEST_F(VideoBiosTest, BackspaceMovesLeftWithoutErasingAndStopsAtColumnZero) {
  write_stdout("AB\b");
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_EQ(row_text(0), "AB");
  write_stdout("\b\b\b");
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(cursor_row(), 0);
}

TEST_F(VideoBiosTest, CarriageReturnAndLineFeed) {
  set_cursor(5, 30);
  write_stdout("\n");
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 30);
  write_stdout("\r");
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(cursor_row(), 6);
}

TEST_F(VideoBiosTest, LineFeedOnTheLastRowScrollsTheWholeScreen) {
  number_rows();
  the_pc.video_memory[0x8000 + (24 * 80 + 5) * 2 + 1] = 0x70;
  set_cursor(24, 12);
  write_stdout("\n");
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 12);
  EXPECT_EQ(row_text(0), "Bb");
  EXPECT_EQ(row_text(23), "Yy");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(attribute_at(24, 5), NORMAL_ATTRIBUTE) << "the new row is blank with attribute 7";
  EXPECT_EQ(attribute_at(23, 5), 0x70);
}

TEST_F(VideoBiosTest, WrapAfterColumn79AndScrollBelowRow24) {
  set_cursor(3, 79);
  write_stdout("X");
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(row_text(3), std::string(79, ' ') + "X");

  number_rows();
  set_cursor(24, 78);
  write_stdout("12");
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(row_text(23), "Yy" + std::string(76, ' ') + "12");
  EXPECT_EQ(row_text(24), "");
  write_stdout("3");
  EXPECT_EQ(row_text(24), "3");
}

TEST_F(VideoBiosTest, TeletypeUsesTheMonochromePageInMode7) {
  the_pc.video_mode = 7;
  write_stdout("MONO");
  EXPECT_EQ(the_pc.video_memory[0], 'M');
  EXPECT_EQ(the_pc.video_memory[0x8000], ' ');
}

TEST_F(VideoBiosTest, TeletypeInAGraphicsModeOnlyMovesTheCursor) {
  the_pc.video_mode = 4;
  write_stdout("AB");
  EXPECT_EQ(cursor_column(), 2);
  for (size_t offset = 0; offset < VIDEO_MEMORY_BYTES; offset += 2) {
    ASSERT_EQ(the_pc.video_memory[offset], ' ') << offset;
  }
  write_stdout("\a");
  EXPECT_EQ(script.bells, 1) << "the bell still rings";
}

TEST_F(VideoBiosTest, ScrollUpMovesTheWindowAndFillsWithTheAttribute) {
  number_rows();
  bios_scroll_up(the_pc, 2, 0x1F, 5, 0, 10, 0);   // only column 0 of rows 5..10
  EXPECT_EQ(row_text(5), "Hf");
  EXPECT_EQ(row_text(8), "Ki");
  EXPECT_EQ(row_text(9), " j");
  EXPECT_EQ(row_text(10), " k");
  EXPECT_EQ(attribute_at(10, 0), 0x1F);
  EXPECT_EQ(attribute_at(10, 1), NORMAL_ATTRIBUTE);
  EXPECT_EQ(row_text(4), "Ee");
  EXPECT_EQ(row_text(11), "Ll");
}

TEST_F(VideoBiosTest, ScrollWithZeroLinesClearsTheWindow) {
  number_rows();
  bios_scroll_up(the_pc, 0, NORMAL_ATTRIBUTE, 0, 0, 24, 79);
  for (int row = 0; row < SCREEN_ROWS; ++row) EXPECT_EQ(row_text(row), "") << row;
  number_rows();
  bios_scroll_up(the_pc, 30, NORMAL_ATTRIBUTE, 2, 1, 3, 1);
  EXPECT_EQ(row_text(2), "C");
  EXPECT_EQ(row_text(3), "D");
  EXPECT_EQ(row_text(4), "Ee");
}

TEST_F(VideoBiosTest, ScrollAWindowReachingPastTheScreenStaysOnIt) {
  number_rows();
  bios_scroll_up(the_pc, 1, NORMAL_ATTRIBUTE, 23, 0, 200, 200);
  EXPECT_EQ(row_text(23), "Yy");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(the_pc.video_memory[0x8000 + 4000], ' ') << "page 1 untouched";
  EXPECT_EQ(the_pc.video_memory[0x8000 + 0x1000], ' ');
}

TEST_F(VideoBiosTest, StatusPortAlwaysReportsRetraceAndModePortRecordsTheDisplay) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(port_read(the_pc, COLOUR_STATUS_PORT) & RETRACE_BIT, 0);
    EXPECT_NE(port_read(the_pc, MONO_STATUS_PORT) & RETRACE_BIT, 0);
  }
  port_write(the_pc, COLOUR_MODE_PORT, 0x25);
  EXPECT_EQ(the_pc.mode_control_value, 0x25);
  EXPECT_FALSE(the_pc.display_enabled);
  port_write(the_pc, COLOUR_MODE_PORT, 0x2D);
  EXPECT_TRUE(the_pc.display_enabled);
  port_write(the_pc, MONO_MODE_PORT, 0x01);
  EXPECT_FALSE(the_pc.display_enabled);
  port_write(the_pc, MONO_MODE_PORT, 0x09);
  EXPECT_TRUE(the_pc.display_enabled);
  cpu_disable_interrupts(the_pc);
  EXPECT_FALSE(the_pc.interrupts_enabled);
  cpu_enable_interrupts(the_pc);
  EXPECT_TRUE(the_pc.interrupts_enabled);
}

}  // namespace
}  // namespace specx::pc_testing
