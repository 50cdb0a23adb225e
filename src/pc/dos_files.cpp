// DOS file services over POSIX descriptors, and the DOS devices NUL, CON, PRN, LPTn.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "pc/host.h"
#include "pc/pc.h"
#include "pc/pc_internal.h"

namespace specx {
namespace {

constexpr int FIRST_FILE_HANDLE = 3;   // 0..2 are the standard streams

bool same_letters(const char* name, const char* device, int length) {
  for (int i = 0; i < length; ++i) {
    if (ascii_upper(name[i]) != device[i]) return false;
  }
  return true;
}

DosDevice device_for_name(const char* name) {
  static constexpr struct {
    const char* name;
    DosDevice device;
  } DEVICES[] = {{"NUL", DosDevice::Nul},      {"CON", DosDevice::Console},
                 {"PRN", DosDevice::Printer},  {"LPT1", DosDevice::Printer},
                 {"LPT2", DosDevice::Printer}, {"LPT3", DosDevice::Printer}};
  int length = static_cast<int>(std::strlen(name));
  if (length > 0 && name[length - 1] == ':') --length;
  for (const auto& entry : DEVICES) {
    const int device_length = static_cast<int>(std::strlen(entry.name));
    if (length == device_length && same_letters(name, entry.name, length)) return entry.device;
  }
  return DosDevice::None;
}

bool valid_handle(const Pc& pc, int handle) {
  return handle >= 0 && handle < DOS_MAX_HANDLES && pc.handles[handle].device != DosDevice::None;
}

int free_handle(const Pc& pc) {
  for (int handle = FIRST_FILE_HANDLE; handle < DOS_MAX_HANDLES; ++handle) {
    if (pc.handles[handle].device == DosDevice::None) return handle;
  }
  return -1;
}

// Whether every directory named in `path` exists (a path without one: yes).
bool directories_exist(const char* path) {
  const char* last_slash = std::strrchr(path, '/');
  if (last_slash == nullptr) return true;
  if (last_slash == path) return true;   // the root
  char directory[DOS_PATH_LENGTH];
  const size_t length = static_cast<size_t>(last_slash - path);
  if (length >= sizeof directory) return false;
  std::memcpy(directory, path, length);
  directory[length] = '\0';
  struct stat status;
  return stat(directory, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

DosError dos_error_for_errno(int error, const char* path) {
  switch (error) {
    case ENOENT:
      return path != nullptr && !directories_exist(path) ? DOS_PATH_NOT_FOUND
                                                         : DOS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return DOS_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return DOS_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return DOS_TOO_MANY_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:   // beyond the file size limit: as good as a full disk
      return DOS_DISK_FULL;
    case ENXIO:   // a pipe opened for writing that no process reads
    case EPIPE:
      return DOS_NO_READER;
    default:
      return DOS_GENERAL_FAILURE;
  }
}

namespace {

void remember_name(DosHandle& entry, const char* name) {
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  entry.name[sizeof entry.name - 1] = '\0';
}

DosError open_device(Pc& pc, const char* name, DosDevice device, bool readable, bool writable,
                     int& handle) {
  const int slot = free_handle(pc);
  if (slot < 0) return DOS_TOO_MANY_FILES;
  DosHandle entry;
  entry.device = device;
  entry.readable = readable;
  entry.writable = writable;
  if (device == DosDevice::Printer) {
    entry.readable = false;
    entry.writable = true;
    entry.descriptor = start_printer_spooler(entry.printer_process);
    if (entry.descriptor < 0) return DOS_NO_PRINTER;
  }
  remember_name(entry, name);
  pc.handles[slot] = entry;
  handle = slot;
  return DOS_OK;
}

void take_file_handle(Pc& pc, int slot, int descriptor, bool readable, bool writable,
                      const char* name) {
  DosHandle& entry = pc.handles[slot];
  entry = DosHandle{};
  entry.device = DosDevice::File;
  entry.descriptor = descriptor;
  entry.readable = readable;
  entry.writable = writable;
  remember_name(entry, name);
}

int open_now(const char* name, int flags) {
  int descriptor;
  do {
    descriptor = open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

DosError open_file(Pc& pc, const char* name, int flags, bool readable, bool writable,
                   int& handle) {
  if (std::strlen(name) >= DOS_PATH_LENGTH) return DOS_PATH_NOT_FOUND;
  const DosDevice device = device_for_name(name);
  if (device != DosDevice::None) return open_device(pc, name, device, readable, writable, handle);
  const int slot = free_handle(pc);
  if (slot < 0) return DOS_TOO_MANY_FILES;
  // Opened without waiting: a pipe's open would wait for its other end.
  int descriptor = open_now(name, flags);
  if (descriptor < 0) return dos_error_for_errno(errno, name);
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(descriptor);
    return DOS_ACCESS_DENIED;
  }
  if (S_ISFIFO(status.st_mode) && (flags & O_ACCMODE) == O_RDWR) {
    // Open for both, a pipe would be its own reader and swallow what is written: it is
    // written only, and only when some process reads it.
    close(descriptor);
    flags = (flags & ~O_ACCMODE) | O_WRONLY;
    readable = false;
    descriptor = open_now(name, flags);
    if (descriptor < 0) return dos_error_for_errno(errno, name);
  }
  // Reads and writes wait as usual once the file is open; a pipe's writes wait in
  // dos_write, where the keyboard is watched as well.
  const int status_flags = fcntl(descriptor, F_GETFL);
  if (status_flags >= 0 && !S_ISFIFO(status.st_mode)) {
    fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK);
  }
  take_file_handle(pc, slot, descriptor, readable, writable, name);
  handle = slot;
  return DOS_OK;
}

// Waits until a pipe takes more bytes. A reader that stops reading must not hold the
// program beyond the user's Ctrl-C: keys that come meanwhile are taken (the front end
// ends the program at Ctrl-C; another key is kept for the next read).
void wait_until_writable(Pc& pc, int descriptor) {
  // Ctrl-C is a key only on a terminal; elsewhere the signal ends the program.
  bool watch_keys = pc.frontend.key_waiting != nullptr && isatty(STDIN_FILENO);
  for (;;) {
    pollfd watched[2] = {{descriptor, POLLOUT, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int result = poll(watched, watch_keys ? 2 : 1, -1);
    if (result < 0 && errno != EINTR) return;
    if (result <= 0) continue;
    if (watched[0].revents != 0) return;   // room, or a failure the write will report
    const short keyboard = watched[1].revents;
    // Once a key is kept, the keyboard waits for its reader; a terminal that hung up
    // has nothing more to say.
    if ((keyboard & POLLIN) != 0 && pc.frontend.key_waiting(pc.frontend.context)) {
      watch_keys = false;
    }
    if ((keyboard & (POLLHUP | POLLERR | POLLNVAL)) != 0) watch_keys = false;
  }
}

DosError error_after_close(int result) {
  if (result == 0 || errno == EINTR) return DOS_OK;   // after EINTR the descriptor is gone
  return dos_error_for_errno(errno, nullptr);
}

}  // namespace

bool dos_is_device_name(const char* name) {
  return name != nullptr && device_for_name(name) != DosDevice::None;
}

DosError dos_open(Pc& pc, const char* name, DosAccess access, int& handle) {
  switch (access) {
    case DosAccess::Read:
      return open_file(pc, name, O_RDONLY, true, false, handle);
    case DosAccess::Write:
      return open_file(pc, name, O_WRONLY, false, true, handle);
    case DosAccess::ReadWrite:
      break;
  }
  return open_file(pc, name, O_RDWR, true, true, handle);
}

DosError dos_create(Pc& pc, const char* name, int& handle) {
  return open_file(pc, name, O_RDWR | O_CREAT | O_TRUNC, true, true, handle);
}

DosError dos_create_new(Pc& pc, const char* name, int& handle) {
  return open_file(pc, name, O_RDWR | O_CREAT | O_EXCL, true, true, handle);
}

DosError dos_read(Pc& pc, int handle, void* buffer, int length, int& got) {
  got = 0;
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (!entry.readable) return DOS_ACCESS_DENIED;
  if (entry.device != DosDevice::File) return DOS_OK;   // devices read as end of file
  char* into = static_cast<char*>(buffer);
  while (got < length) {
    const ssize_t count = read(entry.descriptor, into + got, static_cast<size_t>(length - got));
    if (count < 0) {
      if (errno == EINTR) continue;
      return dos_error_for_errno(errno, nullptr);
    }
    if (count == 0) break;
    got += static_cast<int>(count);
  }
  return DOS_OK;
}

DosError dos_write(Pc& pc, int handle, const void* buffer, int length) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (!entry.writable) return DOS_ACCESS_DENIED;
  const char* bytes = static_cast<const char*>(buffer);
  switch (entry.device) {
    case DosDevice::Nul:
      return DOS_OK;
    case DosDevice::Console:
      if (handle == 2) {
        dos_write_stderr(pc, bytes, length);
      } else {
        dos_write_stdout(pc, bytes, length);
      }
      return DOS_OK;
    default:
      break;
  }
  const int error = host_write_all(entry.descriptor, bytes, static_cast<size_t>(length), &pc);
  return error == 0 ? DOS_OK : dos_error_for_errno(error, nullptr);
}

int host_write_all(int descriptor, const char* bytes, size_t length, Pc* keys_pc) {
  const iovec whole = {const_cast<char*>(bytes), length};
  return host_write_all_pieces(descriptor, &whole, 1, keys_pc);
}

int host_write_all_pieces(int descriptor, const iovec* pieces, size_t count, Pc* keys_pc) {
  size_t done = 0;  // of pieces[0]
  for (;;) {
    while (count > 0 && pieces[0].iov_len == done) {
      ++pieces;
      --count;
      done = 0;
    }
    if (count == 0) return 0;
    // Whole pieces together, as many as a call takes; the rest of one written in part
    // on its own (a partial write is rare: a pipe, a device, a signal).
    const ssize_t written =
        done > 0 || count == 1
            ? write(descriptor, static_cast<char*>(pieces[0].iov_base) + done, pieces[0].iov_len - done)
            : writev(descriptor, pieces, static_cast<int>(count < IOV_MAX ? count : IOV_MAX));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (keys_pc != nullptr) {
        wait_until_writable(*keys_pc, descriptor);
      } else {
        pollfd ready = {descriptor, POLLOUT, 0};
        poll(&ready, 1, -1);   // an interruption only makes the write try again
      }
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    for (size_t left = static_cast<size_t>(written); left > 0;) {
      const size_t rest = pieces[0].iov_len - done;
      if (left < rest) {
        done += left;
        break;
      }
      left -= rest;
      ++pieces;
      --count;
      done = 0;
    }
  }
}

DosError dos_seek(Pc& pc, int handle, int64_t offset) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File) return DOS_OK;
  if (lseek(entry.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return dos_error_for_errno(errno, nullptr);
  }
  return DOS_OK;
}

DosError dos_truncate(Pc& pc, int handle) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File) return DOS_OK;
  if (!entry.writable) return DOS_ACCESS_DENIED;
  const off_t position = lseek(entry.descriptor, 0, SEEK_CUR);
  if (position < 0) return dos_error_for_errno(errno, nullptr);
  int result;
  do {
    result = ftruncate(entry.descriptor, position);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? DOS_OK : dos_error_for_errno(errno, nullptr);
}

DosError dos_close(Pc& pc, int handle) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  DosHandle& entry = pc.handles[handle];
  DosError error = DOS_OK;
  if (entry.device == DosDevice::File) {
    error = error_after_close(close(entry.descriptor));
  } else if (entry.device == DosDevice::Printer) {
    if (!finish_printer_spooler(entry.descriptor, entry.printer_process)) {
      error = DOS_GENERAL_FAILURE;
    }
  }
  entry = DosHandle{};
  return error;
}

void dos_close_all(Pc& pc) {
  for (int handle = FIRST_FILE_HANDLE; handle < DOS_MAX_HANDLES; ++handle) {
    if (pc.handles[handle].device != DosDevice::None) dos_close(pc, handle);
  }
  end_printer_job();
}

DosError dos_commit(Pc& pc, int handle) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File) return DOS_OK;
  if (fsync(entry.descriptor) == 0) return DOS_OK;
  if (errno == EINVAL || errno == EROFS) return DOS_OK;   // nothing to flush on such files
  return dos_error_for_errno(errno, nullptr);
}

DosError dos_rename(Pc&, const char* from, const char* to) {
  if (dos_is_device_name(from) || dos_is_device_name(to)) return DOS_ACCESS_DENIED;
  if (std::rename(from, to) == 0) return DOS_OK;
  const int error = errno;
  if (error == ENOENT) {
    // The missing part may be the file, its directory or the target's directory.
    if (!directories_exist(from) || !directories_exist(to)) return DOS_PATH_NOT_FOUND;
    return DOS_FILE_NOT_FOUND;
  }
  return dos_error_for_errno(error, from);
}

DosError dos_delete(Pc&, const char* name) {
  if (dos_is_device_name(name)) return DOS_ACCESS_DENIED;
  if (unlink(name) == 0) return DOS_OK;
  return dos_error_for_errno(errno, name);
}

bool dos_is_regular_file(Pc& pc, int handle) {
  if (!valid_handle(pc, handle)) return false;
  const DosHandle& entry = pc.handles[handle];
  if (entry.device != DosDevice::File) return false;
  struct stat status;
  return fstat(entry.descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

int dos_host_descriptor(Pc& pc, int handle) {
  if (!valid_handle(pc, handle)) return -1;
  const DosHandle& entry = pc.handles[handle];
  return entry.device == DosDevice::File ? entry.descriptor : -1;
}

DosError dos_adopt_descriptor(Pc& pc, int descriptor, const char* name, int& handle) {
  const int slot = free_handle(pc);
  if (slot < 0) return DOS_TOO_MANY_FILES;
  take_file_handle(pc, slot, descriptor, false, true, name);
  handle = slot;
  return DOS_OK;
}

void dos_release_descriptor(Pc& pc, int handle) {
  if (valid_handle(pc, handle)) pc.handles[handle] = DosHandle{};
}

DosError dos_redirect_handle(Pc& pc, int handle, int descriptor, const char* name) {
  if (!valid_handle(pc, handle)) return DOS_INVALID_HANDLE;
  DosHandle& entry = pc.handles[handle];
  entry.device = DosDevice::File;
  entry.descriptor = descriptor;
  entry.writable = true;
  remember_name(entry, name);
  return DOS_OK;
}

bool dos_same_file(Pc& pc, int handle, const char* name) {
  if (!valid_handle(pc, handle) || name == nullptr) return false;
  const DosHandle& entry = pc.handles[handle];
  const DosDevice named_device = device_for_name(name);
  if (entry.device != DosDevice::File) {
    // NUL and CON are one device however often they are opened; print jobs are not.
    return named_device == entry.device &&
           (named_device == DosDevice::Nul || named_device == DosDevice::Console);
  }
  if (named_device != DosDevice::None) return false;
  struct stat open_status;
  struct stat named_status;
  if (fstat(entry.descriptor, &open_status) != 0) return false;
  if (stat(name, &named_status) != 0) return false;
  return open_status.st_dev == named_status.st_dev && open_status.st_ino == named_status.st_ino;
}

}  // namespace specx
