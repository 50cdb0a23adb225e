// Replacing a file's contents so that the file is never lost on the way, for the
// program's exports and the data tool's outputs alike. The new contents go to a new
// file beside the file the name finally designates (after symbolic links), named
// .NAME.PID-N.tmp; it takes the old file's group, mode and access list, reaches the
// disk, and is renamed over the old file in one step. Until then the old file is
// untouched, and every way out removes the new one: a failure here, the caller's
// abandon, or an ending signal (remove_listed_files).
//
// Where a rename would change more than the contents (replaceable_by_rename), the
// program instead overwrites the file in place, its space reserved first
// (overwrite_in_place); the tool replaces such a file by rename all the same.
#pragma once

#include <climits>

namespace specx {

// ---- The files an ending signal removes ------------------------------------------------

// Lists `path` (copied) for removal; its place in the list, or -1 when the list is full
// or the path too long (the caller then makes no file).
int list_file_to_remove(const char* path);
// Takes the file off the list, after removing it when `remove` is true.
void unlist_file_to_remove(int place, bool remove);
// Removes every listed file; async-signal-safe, for the ending signals' handler.
void remove_listed_files();

// ---- Replacement by rename -------------------------------------------------------------

struct FileReplacement {
  char target[PATH_MAX] = {};      // the file the new contents take the place of
  char temporary[PATH_MAX] = {};   // the new file, until the rename
  int descriptor = -1;             // the new file, open for writing
  int listed = -1;                 // its place in the removal list
};

enum class ReplacementStart {
  started,
  not_created,             // no new file could be made beside the target (see `error`)
  permissions_not_kept,    // a new file cannot have the old one's group, mode or access list
};

// Whether the existing file open on `descriptor` can be replaced by rename without
// changing more than its contents: a regular file with one link, owned by this user.
bool replaceable_by_rename(int descriptor);

// Starts a replacement of `name`. The new file takes its permissions from the file open
// on `existing_descriptor`, or, when that is -1, from the file `name` designates, or,
// when there is none, from the umask. On anything but `started` nothing is left behind
// and `error` holds the errno.
ReplacementStart begin_replacement(FileReplacement& replacement, const char* name,
                                   int existing_descriptor, int& error);
// The new contents reach the disk, then take the target's place. 0, or the errno of the
// step that failed; either way the new file is closed, and on a failure removed.
int commit_replacement(FileReplacement& replacement);
// Drops a replacement not committed: the new file is closed and removed.
void abandon_replacement(FileReplacement& replacement);

// ---- Overwriting in place --------------------------------------------------------------

// Overwrites the whole file open on `descriptor` with `bytes` and cuts it there, its space
// reserved first, the ending signals held meanwhile: when the space cannot be had the
// file stays as it was. 0, or the errno that stopped it (EFBIG beyond the size limit).
int overwrite_in_place(int descriptor, const char* bytes, int length);

}  // namespace specx
