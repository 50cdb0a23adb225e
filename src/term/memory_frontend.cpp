// The front end in memory: no device, so a run can be scripted in the process itself.
#include "term/memory_frontend.h"

namespace specx {
namespace {

int memory_next_key(void* context) {
  auto& frontend = *static_cast<MemoryFrontend*>(context);
  if (frontend.next >= frontend.key_count) return END_OF_KEYS;
  return frontend.keys[frontend.next++];
}

void memory_present(void* context, const Pc& pc) {
  auto& frontend = *static_cast<MemoryFrontend*>(context);
  ++frontend.presents;
  if (frontend.observe != nullptr) frontend.observe(frontend, pc);
}

void memory_bell(void* context) { ++static_cast<MemoryFrontend*>(context)->bells; }

}  // namespace

// No key_waiting: no key is seen as waiting before the program asks for it, so that a
// run does not depend on how its keys were given.
void start_memory_frontend(Pc& pc, MemoryFrontend& frontend) {
  pc.frontend = Frontend{&frontend, memory_next_key, memory_present, memory_bell};
}

void set_memory_keys(MemoryFrontend& frontend, const void* keys, size_t length) {
  frontend.keys = static_cast<const uint8_t*>(keys);
  frontend.key_count = length;
  frontend.next = 0;
}

}  // namespace specx
