// Shared between the record I/O source files; not for the program's modules.
#pragma once

#include "recio/recio.h"

namespace specx {

// Standard output, for the console records, the name prompt and the stop text.
void write_console(const char* bytes, int length);

// The common part of every console read: CR LF first when a line is pending, one line
// of input, and line_pending cleared at the end whatever happened. False at the end
// of the input.
bool read_console_line(char* line, int capacity, int& length);

// Closes every unit: files are kept, a replacement not yet committed is dropped so
// that the original stays as it was.
void close_all_units();

// Host file system questions that the DOS services do not answer; they serve the safe
// replacement of an export file and the naming of open failures.

// The file a name finally designates, symbolic links resolved, as an absolute path.
// False when it cannot be resolved or does not fit.
bool resolve_link_target(const char* name, char* target, int capacity);
// Whether an open regular file can be replaced by renaming a new file over it without
// changing anything but its contents: one link only and owned by this user.
bool replaceable_by_rename(int handle);
// Gives the file of `to_handle` the permission bits, the group and the access list of
// the file of `from_handle`; false when one of them cannot be given.
bool copy_permissions(int from_handle, int to_handle);
// Whether the two names lead to the same file now (both must exist).
bool names_same_file(const char* a, const char* b);
// Replaces the whole contents of the open regular file by `bytes`: first reserves the
// space they need (the file stays as it was when it cannot be had), then overwrites
// and cuts. False with the failure when it could not be done; ending signals wait.
bool overwrite_in_place(int handle, const char* bytes, int length, IoFailure& failure);
// unlink(2), callable from a signal handler.
void unlink_from_signal(const char* name);
// Whether the name designates a directory.
bool names_directory(const char* name);
// This process's number, to make temporary names unlikely to collide.
long process_number();

}  // namespace specx
