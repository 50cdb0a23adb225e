// Fuzz target: put_marked_text over arbitrary texts, video modes, pages and cursor
// positions. The input's first five bytes choose the mode (2, 3, 7 or another), the
// page, the cursor's row and column and the screen's old contents; the rest is a run of
// MarkedTexts written one after the other, the last one closed by a marker added after
// the input (a text carries no length). After every text the whole video memory and
// every cursor are compared with the plain rule of the text convention.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pc/pc.h"
#include "screen/screen.h"

using namespace specx;
using specx::fuzz::shown;

namespace {

constexpr int LAST_ROW = SCREEN_ROWS - 1;
constexpr int LAST_COLUMN = SCREEN_COLUMNS - 1;
constexpr size_t COLOUR_PAGES_OFFSET = 0x8000;   // segment 0xB800
constexpr size_t COLOUR_PAGE_BYTES = 0x1000;
constexpr int MAX_TEXTS = 24;

struct Machine {
  uint8_t memory[VIDEO_MEMORY_BYTES];
  uint8_t row[BIOS_PAGE_COUNT];
  uint8_t column[BIOS_PAGE_COUNT];
};

Machine before;
Machine expected;

void capture(Machine& machine) {
  std::memcpy(machine.memory, the_pc.video_memory, VIDEO_MEMORY_BYTES);
  std::memcpy(machine.row, the_pc.cursor_row, BIOS_PAGE_COUNT);
  std::memcpy(machine.column, the_pc.cursor_column, BIOS_PAGE_COUNT);
}

bool supported(uint8_t mode, uint8_t page) {
  if (mode == 7) return true;
  return (mode == 2 || mode == 3) && page <= 3;
}

size_t page_offset(uint8_t mode, uint8_t page) {
  return mode == 7 ? 0 : COLOUR_PAGES_OFFSET + page * COLOUR_PAGE_BYTES;
}

// What the text convention does with the text at `text`: changes `machine` and returns
// how many bytes of the text it took (the ending byte included).
size_t plain_put(Machine& machine, uint8_t mode, uint8_t page, const uint8_t* text) {
  if (!supported(mode, page)) return 0;
  uint8_t* cells = machine.memory + page_offset(mode, page);
  int row = page < BIOS_PAGE_COUNT ? machine.row[page] : 0;
  int column = page < BIOS_PAGE_COUNT ? machine.column[page] : 0;
  if (row >= 23) {
    std::memmove(cells, cells + SCREEN_COLUMNS * 2, (SCREEN_ROWS - 1) * SCREEN_COLUMNS * 2);
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      cells[(LAST_ROW * SCREEN_COLUMNS + c) * 2] = ' ';
      cells[(LAST_ROW * SCREEN_COLUMNS + c) * 2 + 1] = NORMAL_ATTRIBUTE;
    }
    --row;
  }
  const int start = (row * SCREEN_COLUMNS + column) * 2;
  uint8_t end_of_line = '<';
  uint8_t end_of_text = '_';
  size_t at = 0;
  bool line_break = false;
  int scanned = 0;
  int buffered = 0;
  bool scan = true;
  if (text[0] == end_of_text) {
    // A prefix cut short by a NUL ends the text there (texts in code are C strings).
    if (text[1] == 0) {
      at = 2;
      scan = false;
    } else if (text[2] == 0) {
      at = 3;
      scan = false;
    } else {
      end_of_text = text[1];
      end_of_line = text[2];
      at = 3;
    }
  }
  while (scan) {
    const uint8_t byte = text[at++];
    if (byte == end_of_line) {
      line_break = true;
      break;
    }
    if (byte == end_of_text) break;
    if (++scanned == 80) {
      line_break = true;
      break;
    }
    if (column <= LAST_COLUMN - 1) {
      const int offset = start + buffered * 2;
      if (offset < PAGE_BYTES) {
        cells[offset] = byte;
        cells[offset + 1] = NORMAL_ATTRIBUTE;
      }
      ++buffered;
      ++column;
    }
  }
  if (line_break) {
    column = 0;
    ++row;
  }
  if (page < BIOS_PAGE_COUNT) {
    machine.row[page] = static_cast<uint8_t>(row);
    machine.column[page] = static_cast<uint8_t>(column);
  }
  return at;
}

// The text starting at `from` as a block of its own, closed by the marker that ends it
// when nothing in the input does: the allocation ends right after it, so a scan past the
// text's end is caught.
std::vector<uint8_t> closed_text(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> text(bytes, bytes + size);
  if (size >= 1 && bytes[0] == '_') {
    if (size == 1) {
      text.insert(text.end(), {'<', '<', '<'});
    } else if (size == 2) {
      text.insert(text.end(), {'<', '<'});
    } else {
      text.push_back(bytes[2]);
    }
  } else {
    text.push_back('<');
  }
  return text;
}

std::string where(size_t offset) {
  const size_t in_page = offset >= COLOUR_PAGES_OFFSET ? (offset - COLOUR_PAGES_OFFSET) %
                                                             COLOUR_PAGE_BYTES
                                                       : offset;
  return "byte " + std::to_string(offset) + " (row " + std::to_string(in_page / 160) +
         ", column " + std::to_string(in_page % 160 / 2) + ")";
}

// Writes one text and checks the outcome; returns how many bytes the text took.
size_t check_text(uint8_t mode, uint8_t page, const uint8_t* text, size_t text_size) {
  capture(before);
  expected = before;
  const size_t taken = plain_put(expected, mode, page, text);
  const bool interrupts_before = the_pc.interrupts_enabled;
  put_marked_text(reinterpret_cast<const char*>(text));
  // Built only for a report.
  auto context = [&] {
    return "mode " + std::to_string(mode) + ", page " + std::to_string(page) + ", cursor (" +
           std::to_string(page < 8 ? before.row[page] : 0) + ", " +
           std::to_string(page < 8 ? before.column[page] : 0) + "), text " +
           shown(text, text_size < 100 ? text_size : 100);
  };

  // The convention's promises, one by one ...
  FUZZ_CHECK(the_pc.interrupts_enabled == interrupts_before, "interrupts left off; " + context());
  if (page < BIOS_PAGE_COUNT) {
    FUZZ_CHECK(the_pc.cursor_row[page] <= LAST_ROW && the_pc.cursor_column[page] <= LAST_COLUMN,
               "cursor ends at (" + std::to_string(the_pc.cursor_row[page]) + ", " +
                   std::to_string(the_pc.cursor_column[page]) + "); " + context());
  }
  for (int other = 0; other < BIOS_PAGE_COUNT; ++other) {
    if (other == page) continue;
    FUZZ_CHECK(the_pc.cursor_row[other] == before.row[other] &&
                   the_pc.cursor_column[other] == before.column[other],
               "the cursor of page " + std::to_string(other) + " moved; " + context());
  }
  if (supported(mode, page)) {
    const size_t first = page_offset(mode, page);
    const bool scrolled = (page < 8 ? before.row[page] : 0) >= 23;
    const uint8_t* old_cells = before.memory + first;
    uint8_t shifted[PAGE_BYTES];
    if (scrolled) {
      // Compare with the screen as the scroll left it.
      std::memcpy(shifted, old_cells + 160, PAGE_BYTES - 160);
      for (int c = 0; c < SCREEN_COLUMNS; ++c) {
        shifted[PAGE_BYTES - 160 + c * 2] = ' ';
        shifted[PAGE_BYTES - 160 + c * 2 + 1] = NORMAL_ATTRIBUTE;
      }
      old_cells = shifted;
    }
    int written = 0;
    int written_row = -1;
    for (int cell = 0; cell < PAGE_CELLS; ++cell) {
      const uint8_t* now = the_pc.video_memory + first + cell * 2;
      if (now[0] == old_cells[cell * 2] && now[1] == old_cells[cell * 2 + 1]) continue;
      ++written;
      const int row = cell / SCREEN_COLUMNS;
      FUZZ_CHECK(written_row < 0 || row == written_row,
                 "cells written on two rows; " + context());
      written_row = row;
      FUZZ_CHECK(cell % SCREEN_COLUMNS != LAST_COLUMN, "column 79 written; " + context());
      FUZZ_CHECK(now[1] == NORMAL_ATTRIBUTE, "a cell written with attribute " +
                                                 std::to_string(now[1]) + "; " + context());
    }
    FUZZ_CHECK(written <= 79, std::to_string(written) + " cells written; " + context());
  }
  // ... and everything, exactly.
  if (std::memcmp(the_pc.video_memory, expected.memory, VIDEO_MEMORY_BYTES) != 0) {
    for (size_t offset = 0; offset < VIDEO_MEMORY_BYTES; ++offset) {
      FUZZ_CHECK(the_pc.video_memory[offset] == expected.memory[offset],
                 where(offset) + " is " + std::to_string(the_pc.video_memory[offset]) +
                     " instead of " + std::to_string(expected.memory[offset]) + "; " + context());
    }
  }
  for (int p = 0; p < BIOS_PAGE_COUNT; ++p) {
    FUZZ_CHECK(the_pc.cursor_row[p] == expected.row[p] &&
                   the_pc.cursor_column[p] == expected.column[p],
               "cursor of page " + std::to_string(p) + " at (" +
                   std::to_string(the_pc.cursor_row[p]) + ", " +
                   std::to_string(the_pc.cursor_column[p]) + ") instead of (" +
                   std::to_string(expected.row[p]) + ", " + std::to_string(expected.column[p]) +
                   "); " + context());
  }
  return taken;
}

// Old contents that no write produces (attributes other than 7), a different screen for
// each starting cell.
struct OldContents {
  uint8_t bytes[VIDEO_MEMORY_BYTES + 512];
  OldContents() {
    for (size_t cell = 0; cell < sizeof bytes / 2; ++cell) {
      bytes[cell * 2] = static_cast<uint8_t>(cell * 37 + cell / 251);
      bytes[cell * 2 + 1] = static_cast<uint8_t>(0x40 + ((cell * 13) & 0x3F));
    }
  }
};
const OldContents old_contents;

uint8_t byte_at(const uint8_t* data, size_t size, size_t index) {
  return index < size ? data[index] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t choice = byte_at(data, size, 0);
  static constexpr uint8_t MODES[] = {2, 3, 7};
  const uint8_t mode = choice % 4 < 3 ? MODES[choice % 4] : static_cast<uint8_t>(choice >> 2);
  const uint8_t page = byte_at(data, size, 1) % 10;   // 8 and 9: pages the BIOS has no cursor for
  const uint8_t row = byte_at(data, size, 2) % SCREEN_ROWS;
  const uint8_t column = byte_at(data, size, 3) % SCREEN_COLUMNS;
  const uint8_t seed = byte_at(data, size, 4);

  // Only the video state matters here; the rest of the machine is left as it is.
  text_screen = TextScreen{};
  the_pc.interrupts_enabled = true;
  std::memcpy(the_pc.video_memory, old_contents.bytes + 2 * seed, VIDEO_MEMORY_BYTES);
  for (int p = 0; p < BIOS_PAGE_COUNT; ++p) {
    the_pc.cursor_row[p] = static_cast<uint8_t>((p * 7 + seed) % SCREEN_ROWS);
    the_pc.cursor_column[p] = static_cast<uint8_t>((p * 11 + seed) % SCREEN_COLUMNS);
  }
  the_pc.video_mode = mode;
  the_pc.active_page = page;
  if (page < BIOS_PAGE_COUNT) {
    the_pc.cursor_row[page] = row;
    the_pc.cursor_column[page] = column;
  }

  const uint8_t* texts = size > 5 ? data + 5 : data + size;
  const size_t texts_size = size > 5 ? size - 5 : 0;
  size_t at = 0;
  for (int count = 0; count < MAX_TEXTS; ++count) {
    const std::vector<uint8_t> text = closed_text(texts + at, texts_size - at);
    const size_t taken = check_text(mode, page, text.data(), text.size());
    if (taken == 0 || at + taken >= texts_size) break;   // the added marker was reached
    at += taken;
  }
  return 0;
}
