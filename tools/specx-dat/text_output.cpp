#include "specx-dat/text_output.h"

#include <sys/stat.h>

#include "specx-dat/data_files.h"

namespace specx {

bool output_differs_from_inputs(const std::string& output, const std::vector<std::string>& inputs,
                                std::string& message) {
  struct stat target {};
  if (::stat(output.c_str(), &target) != 0) return true;
  for (const std::string& input : inputs) {
    struct stat source {};
    if (::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino) {
      message = output + ": is the input " + input + "; nothing written";
      return false;
    }
  }
  return true;
}

bool write_text_file_safely(const std::string& path, const std::string& text,
                            std::string& message) {
  DataFileOutput output;
  if (!open_output(output, path, message)) return false;
  output.pending = text;
  if (close_output(output, message)) return true;
  abandon_data_file(output);
  return false;
}

}  // namespace specx
