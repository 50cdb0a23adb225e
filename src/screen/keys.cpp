// Single keys with their echo, folding to upper case, and the library's printer,
// clock, memory and string routines.
#include <cstring>

#include "pc/pc.h"
#include "screen/screen.h"

namespace specx {

namespace {

constexpr uint8_t PRINTER_CR = key::enter;
constexpr uint8_t PRINTER_LF = key::line_feed;
constexpr uint8_t PRINTER_FORM_FEED = 12;

}  // namespace

void read_key(char& key) {
  key = ascii_upper(static_cast<char>(bios_read_key(the_pc)));
  const uint8_t byte = static_cast<uint8_t>(key);
  // The echo goes through the BIOS at its cursor, which TextScreen reads next time.
  uint8_t mode = 0;
  uint8_t page = 0;
  bios_get_video_state(the_pc, mode, page);
  bios_teletype(the_pc, page, byte);
}

char upcase_char(char character) { return ascii_upper(character); }

void upcase_string(char* string, int length) {
  for (int i = 0; i < length; ++i) string[i] = ascii_upper(string[i]);
}

// The markers and the prefix work as on the screen, without a column limit.
void print_marked_text(const char* text) {
  char end_of_line = END_OF_LINE_MARKER;
  char end_of_text = END_OF_TEXT_MARKER;
  const char* next = text;
  if (next[0] == end_of_text) {
    if (next[1] == '\0' || next[2] == '\0') return;   // a string that stops in the prefix
    end_of_text = next[1];
    end_of_line = next[2];
    next += 3;
  }
  for (;; ++next) {
    if (*next == end_of_line) {
      bios_print_byte(the_pc, PRINTER_CR);
      bios_print_byte(the_pc, PRINTER_LF);
      return;
    }
    if (*next == end_of_text) return;
    bios_print_byte(the_pc, static_cast<uint8_t>(*next));
  }
}

void printer_form_feed() { bios_print_byte(the_pc, PRINTER_FORM_FEED); }

void printer_char(char character) { bios_print_byte(the_pc, static_cast<uint8_t>(character)); }

int16_t key_available() {
  if (!bios_key_available(the_pc)) return 0;
  bios_read_key(the_pc);
  return 1;
}

void get_date(int16_t& month, int16_t& day, int16_t& year) {
  dos_get_date(the_pc, month, day, year);
}

void get_time(int16_t& hour, int16_t& minute, int16_t& second, int16_t& hundredths) {
  dos_get_time(the_pc, hour, minute, second, hundredths);
}

// Lowest address first, byte by byte: an overlapping move to a higher address repeats
// the source's head, as a forward block move does.
void move_bytes(void* destination, const void* source, int16_t count) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

void move_words(void* destination, const void* source, int16_t count) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  for (int i = 0; i < count; ++i) {
    uint8_t word[2];
    std::memcpy(word, from + 2 * i, 2);
    std::memcpy(to + 2 * i, word, 2);
  }
}

int16_t compare_bytes(const void* first, const void* second, int16_t count) {
  if (count <= 0) return 1;
  return std::memcmp(first, second, static_cast<size_t>(count)) == 0 ? 1 : 0;
}

void swap_bytes(void* first, void* second, int16_t count) {
  uint8_t* a = static_cast<uint8_t*>(first);
  uint8_t* b = static_cast<uint8_t*>(second);
  for (int i = 0; i < count; ++i) {
    const uint8_t kept = a[i];
    a[i] = b[i];
    b[i] = kept;
  }
}

void swap_words(void* first, void* second, int16_t count) {
  uint8_t* a = static_cast<uint8_t*>(first);
  uint8_t* b = static_cast<uint8_t*>(second);
  for (int i = 0; i < 2 * count; ++i) {
    const uint8_t kept = a[i];
    a[i] = b[i];
    b[i] = kept;
  }
}

int16_t trimmed_length(const char* string, int16_t length) {
  int16_t kept = length < 0 ? 0 : length;
  while (kept > 0 && (string[kept - 1] == ' ' || string[kept - 1] == '\0')) --kept;
  return kept;
}

int16_t index_of_char(char character, const char* string, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    if (string[i] == character) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

void fill_bytes(void* destination, int16_t count, char character) {
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(character);
}

}  // namespace specx
