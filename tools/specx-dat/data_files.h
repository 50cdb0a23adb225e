// Data files for the tool: read through the program's own reader (on the emulated PC,
// so the tool sees a file exactly as the program does) and written through the data
// file writer.
#pragma once

#include <string>
#include <vector>

#include "data/data_file_writer.h"

namespace specx {

// Where the reader stopped when it could not go on.
enum class ReadStop { None, OpenFailed, InHeader, InComposition };

struct DataFileContents {
  std::vector<SpeciesRecord> species;  // every species read before any failure
  ReadStop stop = ReadStop::None;
  std::string report;        // the reader's failure report, one line
  std::string stopped_name;  // InComposition: the name of that species, trimmed
};

// Puts the emulated PC and the record I/O into their start state, with no keys to give.
void reset_machine();

// Makes sure `path` names a readable regular file (the program would create a missing
// data file, the tool must not); false with a message otherwise.
bool input_file_readable(const std::string& path, std::string& message);

// Reads every species of the data file at `path`. The file must exist (see above).
DataFileContents read_data_file(const std::string& path);

// Writes the species, in the order given, as a data file at `path`. A regular file is
// replaced only once the new one is complete; false with a message on any failure.
bool write_data_file(const std::string& path, const std::vector<SpeciesRecord>& species,
                     std::string& message);

// Reads a whole file as bytes; false with a message when it cannot be read.
bool read_text_file(const std::string& path, std::string& text, std::string& message);

// The reader's report kept by the emulated PC, on one line.
std::string machine_failure_report();

}  // namespace specx
