// Writes chosen entries of a NASA 9-coefficient database as a database of their own,
// in the same format: the source's header lines, the product entries, "END
// PRODUCTS", the reactant entries, "END REACTANTS". The entries' lines are copied as
// they stand, so that a program reading the result gets exactly the source's data.
#pragma once

#include <string>
#include <vector>

#include "specx-dat/nasa_import.h"

namespace specx {

std::string nasa9_text(const NasaSource& source, const std::vector<const NasaEntry*>& products,
                       const std::vector<const NasaEntry*>& reactants);

}  // namespace specx
