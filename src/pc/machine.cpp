// The machine's state as a whole: power-on reset and the layout of video memory.
#include <cstring>

#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace specx {

Pc the_pc;

namespace {

constexpr uint16_t MONO_PAGE_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_PAGE_SEGMENT = 0xB800;
constexpr uint16_t COLOUR_PAGE_STRIDE = 0x100;   // paragraphs per 4 KiB page

bool mode_is_colour_text(uint8_t mode) { return mode <= 3; }

}  // namespace

void reset_pc(Pc& pc) {
  dos_close_all(pc);
  for (size_t offset = 0; offset < VIDEO_MEMORY_BYTES; offset += 2) {
    pc.video_memory[offset] = ' ';
    pc.video_memory[offset + 1] = NORMAL_ATTRIBUTE;
  }
  pc.video_mode = 3;
  pc.active_page = 0;
  std::memset(pc.cursor_row, 0, sizeof pc.cursor_row);
  std::memset(pc.cursor_column, 0, sizeof pc.cursor_column);
  pc.mode_control_value = 0x2D;
  pc.display_enabled = true;
  pc.interrupts_enabled = true;
  pc.key_input_ended = false;
  for (int handle = 0; handle < DOS_MAX_HANDLES; ++handle) pc.handles[handle] = DosHandle{};
  // The standard streams: input, output and error, all on the console.
  for (int handle = 0; handle < 3; ++handle) {
    DosHandle& stream = pc.handles[handle];
    stream.device = DosDevice::Console;
    stream.readable = handle == 0;
    stream.writable = handle != 0;
    std::strcpy(stream.name, "CON");
  }
  std::memset(pc.end_stdout, 0, sizeof pc.end_stdout);
  pc.end_stdout_length = 0;
  std::memset(pc.end_stderr, 0, sizeof pc.end_stderr);
  pc.end_stderr_length = 0;
}

uint8_t* video_segment(Pc& pc, uint16_t segment) {
  if (segment < VIDEO_SEGMENT_BASE) return nullptr;
  return pc.video_memory + (static_cast<size_t>(segment - VIDEO_SEGMENT_BASE) << 4);
}

const uint8_t* video_segment(const Pc& pc, uint16_t segment) {
  if (segment < VIDEO_SEGMENT_BASE) return nullptr;
  return pc.video_memory + (static_cast<size_t>(segment - VIDEO_SEGMENT_BASE) << 4);
}

const uint8_t* displayed_page(const Pc& pc) {
  return page_memory(const_cast<Pc&>(pc), pc.active_page);
}

uint8_t* page_memory(Pc& pc, uint8_t page) {
  if (pc.video_mode == 7) return video_segment(pc, MONO_PAGE_SEGMENT);
  if (!mode_is_colour_text(pc.video_mode) || page >= BIOS_PAGE_COUNT) return nullptr;
  return video_segment(pc, static_cast<uint16_t>(COLOUR_PAGE_SEGMENT + page * COLOUR_PAGE_STRIDE));
}

uint8_t* displayed_page_memory(Pc& pc) { return page_memory(pc, pc.active_page); }

int present_and_wait_for_key(Pc& pc) {
  if (pc.frontend.present != nullptr) pc.frontend.present(pc.frontend.context, pc);
  if (pc.frontend.next_key == nullptr) return END_OF_KEYS;
  return pc.frontend.next_key(pc.frontend.context);
}

}  // namespace specx
