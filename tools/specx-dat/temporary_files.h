// The files the tool makes on its way to an output (the new data file before it takes
// its name): none may be left behind, whatever way the tool ends. A command removes
// its own on every return; a signal that ends the tool removes those still listed
// before the tool ends with status 128 + the signal's number.
#pragma once

namespace specx {

// Lists the file at `path` for removal; returns its place in the list, or -1 when the
// list is full (the caller then makes no file).
int list_temporary_file(const char* path);
// Takes the file off the list, after removing it when `remove` is true.
void unlist_temporary_file(int place, bool remove);

// Removes every listed file; async-signal-safe, for the ending signals' handler
// (install_ending_signal_handlers).
void remove_listed_temporary_files();

}  // namespace specx
