// Mapping a file for reading: the data file reader takes large files straight from the
// page cache instead of copying them piece by piece.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/pc.h"

namespace specx {

DosError dos_map_file(Pc& pc, int handle, int64_t offset, int64_t length, DosMapping& mapping) {
  mapping = DosMapping{};
  if (handle < 0 || handle >= DOS_MAX_HANDLES || offset < 0 || length <= 0) {
    return DOS_INVALID_HANDLE;
  }
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File || !entry.readable) return DOS_ACCESS_DENIED;
  struct stat status;
  if (fstat(entry.descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size <= offset) {
    return DOS_ACCESS_DENIED;
  }
  if (length > status.st_size - offset) length = status.st_size - offset;
  // A mapping starts at a page boundary.
  const int64_t page = sysconf(_SC_PAGESIZE);
  const int64_t start = offset - offset % page;
  const size_t base_length = static_cast<size_t>(offset - start + length);
  // No madvise: MADV_SEQUENTIAL measured no faster on a file in the page cache, and
  // MAP_POPULATE slower (it fills the page tables a page at a time).
  void* base = mmap(nullptr, base_length, PROT_READ, MAP_PRIVATE, entry.descriptor,
                    static_cast<off_t>(start));
  if (base == MAP_FAILED) return DOS_ACCESS_DENIED;
  mapping.base = base;
  mapping.base_length = base_length;
  mapping.bytes = static_cast<const uint8_t*>(base) + (offset - start);
  mapping.length = length;
  mapping.file_length = static_cast<int64_t>(status.st_size);
  return DOS_OK;
}

void dos_unmap_file(DosMapping& mapping) {
  if (mapping.base != nullptr) munmap(mapping.base, mapping.base_length);
  mapping = DosMapping{};
}

}  // namespace specx
