// TextScreen: writes MarkedText straight into the video memory of the active page
// and keeps the BIOS cursor in step; read_key and the character utilities.
// Every operation works on the one machine, `the_pc`.
#pragma once

#include <cstdint>

namespace specx {

constexpr char END_OF_LINE_MARKER = '<';
constexpr char END_OF_TEXT_MARKER = '_';
constexpr int TEXT_SCREEN_MAX_CELLS = 80;

// CP437 bytes of the characters the screens draw, for building texts in code.
constexpr char CP437_DOUBLE_HORIZONTAL = '\xCD';  // ═
constexpr char CP437_DOUBLE_VERTICAL = '\xBA';    // ║
constexpr char CP437_DOUBLE_TOP_LEFT = '\xC9';    // ╔
constexpr char CP437_DOUBLE_TOP_RIGHT = '\xBB';   // ╗
constexpr char CP437_DOUBLE_BOTTOM_LEFT = '\xC8'; // ╚
constexpr char CP437_DOUBLE_BOTTOM_RIGHT = '\xBC';// ╝
constexpr char CP437_DARK_SHADE = '\xB2';         // ▓
constexpr char CP437_HORIZONTAL = '\xC4';         // ─
constexpr char CP437_VERTICAL = '\xB3';           // │
constexpr char CP437_TOP_LEFT = '\xDA';           // ┌
constexpr char CP437_TOP_RIGHT = '\xBF';          // ┐
constexpr char CP437_BOTTOM_LEFT = '\xC0';        // └
constexpr char CP437_BOTTOM_RIGHT = '\xD9';       // ┘
constexpr char CP437_LESS_EQUAL = '\xF3';         // ≤
constexpr char CP437_LEFT_POINTER = '\x11';       // ◄

// The state of the module. Every operation but beep refills the mode, page, port,
// segment and cursor fields from the BIOS first, so only what the BIOS holds and what
// is on the screen really carries over between calls.
struct TextScreen {
  uint8_t mode;                  // 2, 3 or 7; 0: unsupported, the operations do nothing
  uint8_t page;                  // active display page
  uint16_t page_segment;         // paragraph address of the active page
  uint16_t status_port;
  uint16_t mode_port;
  uint8_t on_value;              // written to mode_port to show the display
  uint8_t off_value;             // written to mode_port to blank it
  uint8_t row;                   // cursor
  uint8_t column;
  uint16_t line_buffer[TEXT_SCREEN_MAX_CELLS];  // cells: character | attribute << 8
  uint16_t start_offset;         // byte offset of the first cell put_marked_text writes
};

extern TextScreen text_screen;

void clear_screen();
// `text` is the address of the first byte of a MarkedText; it ends at its first marker.
void put_marked_text(const char* text);
void clear_line();
void cursor_up();
void beep();

// Keyboard and character utilities.
void read_key(char& key);
char upcase_char(char character);
void upcase_string(char* string, int length);

// Library routines that the program's screens do not call.
void print_marked_text(const char* text);
void printer_form_feed();
void printer_char(char character);
int16_t key_available();
void get_date(int16_t& month, int16_t& day, int16_t& year);
void get_time(int16_t& hour, int16_t& minute, int16_t& second, int16_t& hundredths);
void move_bytes(void* destination, const void* source, int16_t count);
void move_words(void* destination, const void* source, int16_t count);
int16_t compare_bytes(const void* first, const void* second, int16_t count);
void swap_bytes(void* first, void* second, int16_t count);
void swap_words(void* first, void* second, int16_t count);
int16_t trimmed_length(const char* string, int16_t length);
int16_t index_of_char(char character, const char* string, int16_t length);
void fill_bytes(void* destination, int16_t count, char character);

}  // namespace specx
