#include "specx-dat/nasa9_writer.h"

namespace specx {

std::string nasa9_text(const NasaSource& source, const std::vector<const NasaEntry*>& products,
                       const std::vector<const NasaEntry*>& reactants) {
  std::string text;
  for (const std::string& line : source.header_lines) text += line + "\n";
  for (const NasaEntry* entry : products) {
    for (const std::string& line : entry->lines) text += line + "\n";
  }
  text += "END PRODUCTS\n";
  for (const NasaEntry* entry : reactants) {
    for (const std::string& line : entry->lines) text += line + "\n";
  }
  text += "END REACTANTS\n";
  return text;
}

}  // namespace specx
