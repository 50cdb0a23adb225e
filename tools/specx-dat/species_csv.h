// The data file's species as CSV text, for reading and editing by hand.
//
// The first line is CSV_HEADER. Every other line is one species: name, table code,
// molecular weight, heat of formation, then one element symbol and its moles per
// element of the species (up to 10 pairs; pairs left empty at the end of a line are
// ignored, as spreadsheets write them). Fields are separated by commas; a field that
// holds a comma, a double quote, a line end, or that begins with a blank or "#", is
// enclosed in double quotes, with each double quote inside written twice. Lines end
// in LF (CR LF is read as well). Empty lines and lines beginning with "#" are
// comments. Numbers are written with the fewest digits that read back as the same
// 32-bit value, so that a file written from a data file rebuilds it exactly.
#pragma once

#include <string>
#include <vector>

#include "data/data_file_writer.h"

namespace specx {

extern const char CSV_HEADER[];

// A species' name without the blanks that pad it to 29 characters.
std::string trimmed_name(const char* name);

// One species as one line, without the line end.
std::string csv_line(const SpeciesRecord& species);
// The header and one line per species, in the order given.
std::string csv_text(const std::vector<SpeciesRecord>& species);

// Reads CSV text into species, in the order of the lines. Every fault is listed in
// `errors` as "line N: ..."; the result is true when there is none. Checked: the
// header, field counts, a name of at most 29 characters, a table code from -32768 to
// 32767 and not 0, numbers, at most 10 elements, symbols of one or two upper-case
// letters.
bool read_csv(const std::string& text, std::vector<SpeciesRecord>& species, std::vector<int>& lines,
              std::vector<std::string>& errors);

// A number as CSV writes it: the shortest text that reads back as the same float.
std::string float_text(float value);

}  // namespace specx
