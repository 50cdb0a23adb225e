// Text files read as lines.
#pragma once

#include <string>
#include <vector>

namespace specx {

// The lines of a text, without their line ends (LF or CR LF); a last line without an
// end counts as a line.
std::vector<std::string> text_lines(const std::string& text);

}  // namespace specx
