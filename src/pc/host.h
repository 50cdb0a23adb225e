// The host's services beside the emulated PC's (pc.h): whole writes to a descriptor,
// the permissions a replacement keeps, and the mappings watched for a file cut under
// them. Kept apart from pc.h so that a change here rebuilds only their users.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"   // MappingLoss

namespace specx {

// Writes all `length` bytes to a host file descriptor (a host service beside the DOS
// ones), again after an interruption and, where the descriptor would block (made
// non-blocking by another program), once it takes more; while waiting, the keys of
// `keys_pc` are taken when one is given (see dos_write). 0, or the errno of the write that
// failed (ENOSPC for a write that took nothing). Async-signal-safe without `keys_pc`.
int host_write_all(int descriptor, const char* bytes, size_t length, Pc* keys_pc = nullptr);
// The same for `count` pieces one after another, whole ones gathered into a call (a file
// system's cost is by the call more than by the byte).
int host_write_all_pieces(int descriptor, const iovec* pieces, size_t count,
                          Pc* keys_pc = nullptr);

// A file about to replace another by rename takes over the other's group, mode, access
// list, user.* extended attributes and inode flags (host services): from an open
// descriptor, or from a path. False when any of them cannot be kept (another group, a
// longer access list or more attributes than are copied, a flag the new file refuses).
bool host_copy_permissions(int from_descriptor, int to_descriptor);
bool host_copy_permissions_of(const char* from_path, int to_descriptor);
// Mappings watched for a file cut under them or failing to read: where a read would
// fault (SIGBUS), the ending signals' handler asks host_mapping_fault, which puts zeros in
// place of the pages from the fault on and marks the mapping lost, with the cause it finds
// from the file's length (the mapping's `descriptor`, whose byte `file_offset` is at
// `base`). host_watch_mapping gives the mapping's place, or -1 when all are taken (the
// mapping is then not watched).
int host_watch_mapping(const void* base, size_t length, int descriptor, int64_t file_offset);
void host_unwatch_mapping(int place);
MappingLoss host_mapping_lost(int place);
bool host_mapping_fault(const void* address);   // async-signal-safe

}  // namespace specx
