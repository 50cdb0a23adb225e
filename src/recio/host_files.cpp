// The few host file system questions behind the safe replacement of a file.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "recio/recio_internal.h"

namespace specx {

namespace {

int descriptor_of(int handle) {
  if (handle < 0 || handle >= DOS_MAX_HANDLES) return -1;
  const DosHandle& entry = the_pc.handles[handle];
  return entry.device == DosDevice::File ? entry.descriptor : -1;
}

}  // namespace

bool resolve_link_target(const char* name, char* target, int capacity) {
  char resolved[PATH_MAX];
  if (realpath(name, resolved) == nullptr) return false;
  const size_t length = std::strlen(resolved);
  if (length + 1 > static_cast<size_t>(capacity)) return false;
  std::memcpy(target, resolved, length + 1);
  return true;
}

bool replaceable_by_rename(int handle) {
  const int descriptor = descriptor_of(handle);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) return false;
  return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == geteuid();
}

void copy_permissions(int from_handle, int to_handle) {
  const int from = descriptor_of(from_handle);
  const int to = descriptor_of(to_handle);
  struct stat status;
  if (from < 0 || to < 0 || fstat(from, &status) != 0) return;
  fchmod(to, status.st_mode & 07777);
}

bool names_directory(const char* name) {
  struct stat status;
  return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

long process_number() { return static_cast<long>(getpid()); }

}  // namespace specx
