// A front end held in memory, for the tests, the fuzz targets, the benchmarks and the
// data tool: keys from a buffer, the bells counted, and at every wait for a key the
// screen seen by an observer (a snapshot, a check), where one is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

namespace specx {

struct MemoryFrontend {
  const uint8_t* keys = nullptr;   // given one at a time, then END_OF_KEYS
  size_t key_count = 0;
  size_t next = 0;
  int bells = 0;
  int presents = 0;                // how often the screen was presented
  // Called at every present with the machine (before each wait for a key); may be missing.
  void (*observe)(MemoryFrontend& frontend, const Pc& pc) = nullptr;
};

// Connects the PC to `frontend`, which must outlive its use; the keys and the observer
// are the caller's to set, before or after.
void start_memory_frontend(Pc& pc, MemoryFrontend& frontend);

// Gives `length` bytes from `keys` as the keys still to come (the buffer is not copied).
void set_memory_keys(MemoryFrontend& frontend, const void* keys, size_t length);

// The keys not yet given.
inline size_t memory_keys_left(const MemoryFrontend& frontend) {
  return frontend.next < frontend.key_count ? frontend.key_count - frontend.next : 0;
}

}  // namespace specx
