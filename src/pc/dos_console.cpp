// The DOS console: standard output through the teletype, standard error kept for the
// end of the run, and buffered line input with its echo.
#include <cstring>

#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace specx {
namespace {

// Erases the character left of the cursor. A line that wrapped onto the next row is
// erased back across the row boundary, which the teletype's Backspace cannot do.
void erase_echoed_character(Pc& pc) {
  const uint8_t page = pc.active_page;
  uint8_t row = 0;
  uint8_t column = 0;
  bios_read_cursor(pc, page, row, column);
  if (column > 0 || row == 0) {
    bios_teletype(pc, page, key::backspace);
    bios_teletype(pc, page, ' ');
    bios_teletype(pc, page, key::backspace);
    return;
  }
  const uint8_t last_column = SCREEN_COLUMNS - 1;
  bios_set_cursor(pc, page, static_cast<uint8_t>(row - 1), last_column);
  bios_teletype(pc, page, ' ');   // wraps the cursor back to where it was ...
  bios_set_cursor(pc, page, static_cast<uint8_t>(row - 1), last_column);   // ... so set it again
}

// Appends to an end text what still fits, keeping it ended by a NUL.
void keep_end_text(char* text, int capacity, int& text_length, const char* bytes, int length) {
  const int room = capacity - 1 - text_length;
  const int kept = length < room ? length : room;
  if (kept <= 0) return;
  std::memcpy(text + text_length, bytes, static_cast<size_t>(kept));
  text_length += kept;
  text[text_length] = '\0';
}

}  // namespace

void dos_write_stdout(Pc& pc, const char* bytes, int length) {
  for (int i = 0; i < length; ++i) {
    bios_teletype(pc, pc.active_page, static_cast<uint8_t>(bytes[i]));
  }
}

void dos_write_stderr(Pc& pc, const char* bytes, int length) {
  keep_end_text(pc.end_stderr, static_cast<int>(sizeof pc.end_stderr), pc.end_stderr_length,
                bytes, length);
}

void dos_keep_stdout_for_end(Pc& pc, const char* bytes, int length) {
  keep_end_text(pc.end_stdout, static_cast<int>(sizeof pc.end_stdout), pc.end_stdout_length,
                bytes, length);
}

DosLineStatus dos_read_line(Pc& pc, char* line, int capacity, int& length) {
  length = 0;
  if (pc.key_input_ended) dos_input_ended(pc);
  for (;;) {
    const int next = present_and_wait_for_key(pc);
    if (next == END_OF_KEYS) {
      pc.key_input_ended = true;
      return DosLineStatus::EndOfFile;
    }
    const uint8_t byte = static_cast<uint8_t>(next);
    if (byte == key::enter) {
      bios_teletype(pc, pc.active_page, key::enter);
      bios_teletype(pc, pc.active_page, key::line_feed);
      return DosLineStatus::Ok;
    }
    if (byte == key::ctrl_z || byte == key::ctrl_d) {
      if (length == 0) return DosLineStatus::EndOfFile;
      continue;   // only an end of file at the start of a line
    }
    if (byte == key::backspace || byte == key::del) {
      if (length > 0) {
        --length;
        erase_echoed_character(pc);
      }
      continue;
    }
    // Printable characters, and Tab, which answers may hold; it echoes as a blank.
    const bool printable = byte >= ' ' || byte == key::tab;
    if (!printable) continue;   // other control bytes and the 0 of cursor keys
    if (length >= capacity) {
      bios_teletype(pc, pc.active_page, key::bell);
      continue;
    }
    line[length++] = static_cast<char>(byte);
    bios_teletype(pc, pc.active_page, byte == key::tab ? ' ' : byte);
  }
}

void dos_input_ended(Pc& pc) {
  if (pc.input_ended_report != nullptr) pc.input_ended_report(pc);
  throw ProgramEnd{1};
}

}  // namespace specx
