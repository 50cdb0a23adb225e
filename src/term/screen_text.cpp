// The displayed page as plain text lines, for the headless front end's screens.
#include "term/cp437.h"
#include "term/frontends.h"

namespace specx {

int render_screen_text(const Pc& pc, bool utf8, char* out) {
  const uint8_t* page = displayed_page(pc);
  int length = 0;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    // Byte 0 shows as a blank, so it is trimmed like one.
    int used = SCREEN_COLUMNS;
    while (page != nullptr && used > 0) {
      const uint8_t byte = page[((row * SCREEN_COLUMNS) + used - 1) * 2];
      if (byte != ' ' && byte != 0) break;
      --used;
    }
    if (page == nullptr) used = 0;
    for (int column = 0; column < used; ++column) {
      const uint8_t byte = page[(row * SCREEN_COLUMNS + column) * 2];
      if (utf8) {
        length += encode_utf8(cp437_code_point(byte), out + length);
      } else {
        out[length++] = cp437_ascii_fallback(byte);
      }
    }
    out[length++] = '\n';
  }
  return length;
}

}  // namespace specx
