// Standard atomic weights (IUPAC, the conventional values of the abridged table), for
// checking a species' molecular weight against its composition.
#pragma once

namespace specx {

// The weight of the element whose data file symbol ("C ", "AL") is given; the
// pseudo-element E has the electron's mass. Below 0 for a symbol without a standard
// atomic weight (no stable isotope, or not an element).
double standard_atomic_weight(const char* symbol);

// The molecular weight a composition gives, or below 0 when an element's weight is
// unknown.
double composition_weight(const char (*symbols)[2], const float* moles, int count);
// The same for a second record's pairs where they lie (each a symbol and its moles as a
// little-endian float).
double composition_weight_of_pairs(const unsigned char* pairs, int count);

}  // namespace specx
