// The video BIOS services the program uses: state, cursor, scroll and teletype.
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace specx {
namespace {

constexpr int LAST_ROW = SCREEN_ROWS - 1;
constexpr int LAST_COLUMN = SCREEN_COLUMNS - 1;

uint8_t* cell(uint8_t* page, int row, int column) {
  return page + (row * SCREEN_COLUMNS + column) * 2;
}

void scroll_window(uint8_t* page, int lines, uint8_t attribute, int top, int left, int bottom,
                   int right) {
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;   // 0 (or too many) clears the window
  for (int row = top; row <= bottom; ++row) {
    const int source_row = row + lines;
    for (int column = left; column <= right; ++column) {
      uint8_t* target = cell(page, row, column);
      if (source_row <= bottom) {
        const uint8_t* source = cell(page, source_row, column);
        target[0] = source[0];
        target[1] = source[1];
      } else {
        target[0] = ' ';
        target[1] = attribute;
      }
    }
  }
}

// The cursor is past the last row: the whole page moves up one row.
void scroll_for_teletype(Pc& pc, uint8_t page_number, uint8_t& row) {
  if (uint8_t* page = page_memory(pc, page_number)) {
    scroll_window(page, 1, NORMAL_ATTRIBUTE, 0, 0, LAST_ROW, LAST_COLUMN);
  }
  row = LAST_ROW;
}

}  // namespace

void bios_get_video_state(Pc& pc, uint8_t& mode, uint8_t& page) {
  mode = pc.video_mode;
  page = pc.active_page;
}

void bios_read_cursor(Pc& pc, uint8_t page, uint8_t& row, uint8_t& column) {
  if (page >= BIOS_PAGE_COUNT) {
    row = 0;
    column = 0;
    return;
  }
  row = pc.cursor_row[page];
  column = pc.cursor_column[page];
}

void bios_set_cursor(Pc& pc, uint8_t page, uint8_t row, uint8_t column) {
  if (page >= BIOS_PAGE_COUNT) return;
  pc.cursor_row[page] = row;
  pc.cursor_column[page] = column;
}

void bios_scroll_up(Pc& pc, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right) {
  uint8_t* page = displayed_page_memory(pc);
  if (page == nullptr) return;
  const int last_row = bottom > LAST_ROW ? LAST_ROW : bottom;
  const int last_column = right > LAST_COLUMN ? LAST_COLUMN : right;
  if (top > last_row || left > last_column) return;
  scroll_window(page, lines, attribute, top, left, last_row, last_column);
}

void bios_teletype(Pc& pc, uint8_t page_number, uint8_t byte) {
  if (byte == key::bell) {
    if (pc.frontend.bell != nullptr) pc.frontend.bell(pc.frontend.context);
    return;
  }
  if (page_number >= BIOS_PAGE_COUNT) return;
  uint8_t& row = pc.cursor_row[page_number];
  uint8_t& column = pc.cursor_column[page_number];
  // A cursor set outside the screen is brought back onto it first.
  if (row > LAST_ROW) row = LAST_ROW;
  if (column > LAST_COLUMN) column = LAST_COLUMN;
  switch (byte) {
    case key::backspace:
      if (column > 0) --column;
      return;
    case key::line_feed:
      if (++row > LAST_ROW) scroll_for_teletype(pc, page_number, row);
      return;
    case key::enter:   // the carriage return
      column = 0;
      return;
    default:
      break;
  }
  if (uint8_t* page = page_memory(pc, page_number)) cell(page, row, column)[0] = byte;
  if (++column > LAST_COLUMN) {
    column = 0;
    if (++row > LAST_ROW) scroll_for_teletype(pc, page_number, row);
  }
}

}  // namespace specx
