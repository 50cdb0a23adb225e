// The adapter ports, the interrupt flag and the keyboard BIOS. Nothing here waits
// except for a key.
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace specx {
namespace {

constexpr uint8_t DISPLAY_ENABLE_BIT = 8;     // in the mode-control register
constexpr uint8_t DISPLAY_INACTIVE_BIT = 1;   // in the status register

}  // namespace

uint8_t port_read(Pc&, uint16_t port) {
  // The emulated adapter is always in its vertical retrace, so a wait for it ends at once.
  if (port == COLOUR_STATUS_PORT || port == MONO_STATUS_PORT) {
    return RETRACE_BIT | DISPLAY_INACTIVE_BIT;
  }
  return 0xFF;   // nothing answers on other ports
}

void port_write(Pc& pc, uint16_t port, uint8_t value) {
  if (port == COLOUR_MODE_PORT || port == MONO_MODE_PORT) {
    pc.mode_control_value = value;
    pc.display_enabled = (value & DISPLAY_ENABLE_BIT) != 0;
  }
}

void cpu_disable_interrupts(Pc& pc) { pc.interrupts_enabled = false; }
void cpu_enable_interrupts(Pc& pc) { pc.interrupts_enabled = true; }

uint8_t bios_read_key(Pc& pc) {
  const int next = present_and_wait_for_key(pc);
  if (next == END_OF_KEYS) dos_input_ended(pc);
  return static_cast<uint8_t>(next);
}

bool bios_key_available(Pc& pc) {
  if (pc.frontend.key_waiting == nullptr) return false;
  return pc.frontend.key_waiting(pc.frontend.context);
}

}  // namespace specx
