// TextScreen: MarkedText written straight into the active page's video memory. Every
// operation takes the mode, page and cursor afresh from the BIOS and hands the cursor
// back at the end, so DOS output and the key echo continue where the screen stopped.
#include "screen/screen.h"

#include "pc/pc.h"

namespace specx {

TextScreen text_screen;

namespace {

constexpr uint8_t BLANK = ' ';
constexpr uint16_t BLANK_CELL = BLANK | (NORMAL_ATTRIBUTE << 8);
constexpr uint8_t LAST_ROW = SCREEN_ROWS - 1;
constexpr uint8_t LAST_COLUMN = SCREEN_COLUMNS - 1;
// put_marked_text scrolls before it writes on this row or below.
constexpr uint8_t SCROLL_ROW = 23;
// The 80th visible character of a text ends it like an end-of-line marker.
constexpr int MAX_SCANNED = 80;

constexpr uint16_t MONO_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr uint16_t COLOUR_PAGE_PARAGRAPHS = 0x100;
constexpr uint8_t MONO_ON = 0x09;
constexpr uint8_t MONO_OFF = 0x01;
constexpr uint8_t COLOUR_ON = 0x2D;
constexpr uint8_t COLOUR_OFF = 0x25;
constexpr uint8_t LAST_COLOUR_PAGE = 3;

// A whole page of blank cells, for clear_screen and clear_line.
struct BlankPage {
  uint16_t cells[PAGE_CELLS];
  constexpr BlankPage() : cells() {
    for (uint16_t& cell : cells) cell = BLANK_CELL;
  }
};
constexpr BlankPage blank_page;

void detect_video() {
  TextScreen& s = text_screen;
  uint8_t mode = 0;
  uint8_t page = 0;
  bios_get_video_state(the_pc, mode, page);
  if (mode != 2 && mode != 3 && mode != 7) {
    s.mode = 0;
    return;
  }
  s.mode = mode;
  s.page = page;
  s.page_segment = MONO_SEGMENT;
  s.mode_port = MONO_MODE_PORT;
  s.status_port = MONO_STATUS_PORT;
  s.on_value = MONO_ON;
  s.off_value = MONO_OFF;
  if (mode != 7) {
    s.mode_port = COLOUR_MODE_PORT;
    s.status_port = COLOUR_STATUS_PORT;
    s.on_value = COLOUR_ON;
    s.off_value = COLOUR_OFF;
    if (page > LAST_COLOUR_PAGE) {
      s.mode = 0;
      return;
    }
    s.page_segment = static_cast<uint16_t>(COLOUR_SEGMENT + page * COLOUR_PAGE_PARAGRAPHS);
  }
  bios_read_cursor(the_pc, s.page, s.row, s.column);
}

void sync_cursor() {
  bios_set_cursor(the_pc, text_screen.page, text_screen.row, text_screen.column);
}

// Interrupts stay off from here until display_on.
void wait_retrace() {
  cpu_disable_interrupts(the_pc);
  while ((port_read(the_pc, text_screen.status_port) & RETRACE_BIT) == 0) {
  }
}

void display_off() { port_write(the_pc, text_screen.mode_port, text_screen.off_value); }

void display_on() {
  port_write(the_pc, text_screen.mode_port, text_screen.on_value);
  cpu_enable_interrupts(the_pc);
}

void scroll_up_one() {
  bios_scroll_up(the_pc, 1, NORMAL_ATTRIBUTE, 0, 0, LAST_ROW, LAST_COLUMN);
  --text_screen.row;
}

// One burst of cells into the page, during retrace with the display blanked. Cells
// that would fall outside the page (a cursor set below row 24) are not written.
void copy_to_screen(const uint16_t* cells, int count, int offset) {
  wait_retrace();
  display_off();
  uint8_t* page = video_segment(the_pc, text_screen.page_segment);
  for (int i = 0; i < count && offset + 2 * i < PAGE_BYTES; ++i) {
    page[offset + 2 * i] = static_cast<uint8_t>(cells[i] & 0xFF);
    page[offset + 2 * i + 1] = static_cast<uint8_t>(cells[i] >> 8);
  }
  display_on();
}

}  // namespace

void clear_screen() {
  detect_video();
  if (text_screen.mode == 0) return;
  copy_to_screen(blank_page.cells, PAGE_CELLS, 0);
  text_screen.row = 0;
  text_screen.column = 0;
  sync_cursor();
}

void put_marked_text(const char* text) {
  detect_video();
  TextScreen& s = text_screen;
  if (s.mode == 0) return;
  if (s.row >= SCROLL_ROW) scroll_up_one();
  s.start_offset = static_cast<uint16_t>((s.row * SCREEN_COLUMNS + s.column) * 2);

  bool line_break = false;
  char end_of_line = END_OF_LINE_MARKER;
  char end_of_text = END_OF_TEXT_MARKER;
  int scanned = 0;
  int buffered = 0;

  const char* next = text;
  if (next[0] == end_of_text) {
    // The prefix: its second byte ends the text, its third ends the line. A string
    // that stops inside the prefix is taken as ended there.
    if (next[1] == '\0' || next[2] == '\0') {
      next = nullptr;
    } else {
      end_of_text = next[1];
      end_of_line = next[2];
      next += 3;
    }
  }
  for (; next != nullptr; ++next) {
    const char byte = *next;
    if (byte == end_of_line) {
      line_break = true;
      break;
    }
    if (byte == end_of_text) break;
    ++scanned;
    if (scanned == MAX_SCANNED) {
      line_break = true;
      break;
    }
    // Nothing is written into the last column; the scan goes on for the marker.
    if (s.column <= LAST_COLUMN - 1) {
      s.line_buffer[buffered++] =
          static_cast<uint16_t>(static_cast<uint8_t>(byte) | (NORMAL_ATTRIBUTE << 8));
      ++s.column;
    }
  }
  if (buffered != 0) copy_to_screen(s.line_buffer, buffered, s.start_offset);
  if (line_break) {
    s.column = 0;
    ++s.row;
  }
  sync_cursor();
}

void clear_line() {
  detect_video();
  if (text_screen.mode == 0) return;
  copy_to_screen(blank_page.cells, SCREEN_COLUMNS, text_screen.row * SCREEN_COLUMNS * 2);
  text_screen.column = 0;
  sync_cursor();
}

void cursor_up() {
  detect_video();
  if (text_screen.mode == 0) return;
  if (text_screen.row >= 1) {
    --text_screen.row;
    text_screen.column = 0;
    sync_cursor();
  }
}

void beep() {
  uint8_t mode = 0;
  uint8_t page = 0;
  bios_get_video_state(the_pc, mode, page);
  bios_teletype(the_pc, page, key::bell);
}

}  // namespace specx
