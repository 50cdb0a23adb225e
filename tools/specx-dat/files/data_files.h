// The tool's files: inputs named on the command line ("-" for standard input), data
// files written through the data file writer under its rules ("-" for standard output),
// and the emulated PC the program's own search runs on.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_file_writer.h"
#include "pc/file_replacement.h"

namespace specx {

// Starts a run (reset_run) on a front end with no keys to give.
void reset_machine();

// The reader's report kept by the emulated PC, on one line.
std::string machine_failure_report();

// An input file, open for reading: a path, or "-" for standard input.
struct InputFile {
  std::string name;     // as given
  int descriptor = -1;
  struct stat status {};
};

// Opens the input (the program would create a missing data file, the tool must not);
// false with a message for a missing or unreadable file or a directory.
bool open_input(const std::string& name, InputFile& input, std::string& message);
void close_input(InputFile& input);

// Whether the output `name` ("-": standard output) is the input file itself, by
// device and inode, through any path or link: writing it would destroy the input.
bool output_is_input(const std::string& name, const InputFile& input);

// The whole of a text input, for the readers that take it at once.
bool read_whole_input(InputFile& input, std::string& text, std::string& message);
// The same for an input named but not yet open: opened, read whole and closed.
bool read_text_input(const std::string& name, std::string& text, std::string& message);

// A data file being written species by species. A regular or new file is written as a
// replacement (pc/file_replacement.h) and takes its name only once complete; a
// device, a pipe or standard output is written as it goes. Every species is held to
// the data file rules first; the first that breaks one ends the writing.
struct DataFileOutput {
  std::string name;           // as given
  bool replacing = false;     // written as a replacement, not as it goes
  FileReplacement replacement;
  int descriptor = -1;        // where the bytes go
  std::string pending;
  TableCodesSeen codes;
  uint64_t species_written = 0;
};

// The file the name leads to is fixed at the open: refused when it is one of `inputs`,
// and replaced at the close only while the name still leads to it (to no file, for a new
// name). A symbolic link that leads to no file is refused.
bool begin_data_file(DataFileOutput& output, const std::string& name, std::string& message,
                     const std::vector<struct stat>& inputs = {});
// The same for any output: opens it (a regular or new file under its temporary name),
// takes the bytes put in `pending`, and gives the file its name at the close.
bool open_output(DataFileOutput& output, const std::string& name, std::string& message,
                 const std::vector<struct stat>& inputs = {});
bool close_output(DataFileOutput& output, std::string& message);
// Drops from the page cache what the regular file an output replaces holds, leaving it on
// the disk as it is: a large file's cache is otherwise freed by the rename at the close,
// while the run waits (about a millisecond for 19.5 MB; this can run on another thread
// meanwhile).
void drop_replaced_file_cache(const DataFileOutput& output);
bool add_species(DataFileOutput& output, const SpeciesRecord& species, std::string& message);
// Writes the end mark and gives the file its name.
bool finish_data_file(DataFileOutput& output, std::string& message);
// Drops an output not finished: its temporary file is removed.
void abandon_data_file(DataFileOutput& output);

// Writes all of `bytes` to the descriptor; false with errno set on a failure.
bool write_all(int descriptor, const char* bytes, size_t length);
// Writes all of the pieces, one after another, in as few calls as the system allows
// (host_write_all_pieces); false with errno set.
bool write_all_pieces(int descriptor, const std::vector<std::string>& pieces);

}  // namespace specx
