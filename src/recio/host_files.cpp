// The few host file system questions behind the safe replacement of a file.
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "recio/recio_internal.h"

namespace specx {

namespace {

int descriptor_of(int handle) { return dos_host_descriptor(the_pc, handle); }

IoFailure failure_for_errno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FAILURE_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return FAILURE_ACCESS_DENIED;
    default:
      return FAILURE_SYSTEM_ERROR;
  }
}

bool write_all_at(int descriptor, const char* bytes, int length) {
  off_t offset = 0;
  while (length > 0) {
    const ssize_t written = pwrite(descriptor, bytes, static_cast<size_t>(length), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes += written;
    offset += written;
    length -= static_cast<int>(written);
  }
  return true;
}

int truncate_to(int descriptor, off_t length) {
  int result;
  do {
    result = ftruncate(descriptor, length);
  } while (result != 0 && errno == EINTR);
  return result;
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

bool copy_permissions(int from_handle, int to_handle) {
  return host_copy_permissions(descriptor_of(from_handle), descriptor_of(to_handle));
}

bool names_same_file(const char* a, const char* b) {
  struct stat a_status;
  struct stat b_status;
  if (a == nullptr || b == nullptr || a[0] == '\0' || b[0] == '\0') return false;
  if (dos_is_device_name(a) || dos_is_device_name(b)) return false;
  if (stat(a, &a_status) != 0 || stat(b, &b_status) != 0) return false;
  return a_status.st_dev == b_status.st_dev && a_status.st_ino == b_status.st_ino;
}

bool overwrite_in_place(int handle, const char* bytes, int length, IoFailure& failure) {
  const int descriptor = descriptor_of(handle);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    failure = FAILURE_SYSTEM_ERROR;
    return false;
  }
  // A file size limit would stop the overwrite half way; it is met before a byte changes.
  struct rlimit size_limit;
  if (getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(length) > size_limit.rlim_cur) {
    failure = FAILURE_DISK_FULL;
    return false;
  }
  ending_signals_held(true);
  bool done = true;
  int error = 0;
  if (length > 0) {
    // Reserving the space may lengthen the file with zeros; when it fails, the old
    // length comes back and the old bytes were never touched.
    error = posix_fallocate(descriptor, 0, length);
    if (error != 0) {
      struct stat after;
      if (fstat(descriptor, &after) == 0 && after.st_size != status.st_size) {
        truncate_to(descriptor, status.st_size);
      }
      done = false;
    }
  }
  if (done && !write_all_at(descriptor, bytes, length)) {
    error = errno;
    done = false;
  }
  if (done && truncate_to(descriptor, length) != 0) {
    error = errno;
    done = false;
  }
  ending_signals_held(false);
  if (!done) failure = failure_for_errno(error);
  return done;
}

void unlink_from_signal(const char* name) {
  if (name[0] != '\0') unlink(name);
}

bool names_directory(const char* name) {
  struct stat status;
  return stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

long process_number() { return static_cast<long>(getpid()); }

}  // namespace specx
