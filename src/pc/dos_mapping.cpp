// Mapping a file for reading: the data file reader takes large files straight from the
// page cache instead of copying them piece by piece.
#include <sys/mman.h>
#include <sys/stat.h>

#include "pc/pc.h"

namespace specx {

DosError dos_map_file(Pc& pc, int handle, DosMapping& mapping) {
  mapping = DosMapping{};
  if (handle < 0 || handle >= DOS_MAX_HANDLES) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File) return DOS_ACCESS_DENIED;
  if (!entry.readable) return DOS_ACCESS_DENIED;
  struct stat status;
  if (fstat(entry.descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    return DOS_ACCESS_DENIED;
  }
  void* bytes = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                     entry.descriptor, 0);
  if (bytes == MAP_FAILED) return DOS_ACCESS_DENIED;
  // No madvise: MADV_SEQUENTIAL measured no faster on a file in the page cache, and
  // MAP_POPULATE slower (it fills the page tables a page at a time).
  mapping.bytes = static_cast<const uint8_t*>(bytes);
  mapping.length = static_cast<int64_t>(status.st_size);
  return DOS_OK;
}

void dos_unmap_file(DosMapping& mapping) {
  if (mapping.bytes != nullptr) {
    munmap(const_cast<uint8_t*>(mapping.bytes), static_cast<size_t>(mapping.length));
  }
  mapping = DosMapping{};
}

}  // namespace specx
