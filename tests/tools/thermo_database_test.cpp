// The table's values on the NASA database itself (../shared; skipped where absent): against
// the published NIST-JANAF tables, and consistent over every species of the database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "specx-dat/files/data_files.h"
#include "specx-dat/thermo/thermo_functions.h"
#include "tool_fixtures.h"

namespace specx {
namespace {

struct Database {
  NasaSource source;
  ReferenceElements references;
  // Every name of each section, with its entries in source order.
  std::map<std::pair<bool, std::string>, std::vector<const NasaEntry*>> names;
};

const Database* shared() {
  static Database* database = [] {
    std::string text;
    std::string message;
    if (!read_text_input(testing::shared_database(), text, message)) return (Database*)nullptr;
    auto* loaded = new Database;
    loaded->source = read_nasa_entries(text);
    loaded->references = reference_elements(loaded->source);
    for (const NasaEntry& entry : loaded->source.entries) {
      loaded->names[{entry.reactant, entry.source_name}].push_back(&entry);
    }
    return loaded;
  }();
  return database;
}

#define NEED_DATABASE(database)                                                    \
  const Database* database = shared();                                             \
  if (database == nullptr) {                                                       \
    GTEST_SKIP() << "no shared NASA database at " << testing::shared_database();   \
  }

// A published value left out (see the note of its species).
const double NONE = std::nan("");

// NIST-JANAF Thermochemical Tables, 4th edition (M. W. Chase, Jr., J. Phys. Chem. Ref.
// Data Monograph 9, 1998), each table by its identifier and heading there; the values as
// NIST publishes them in https://janaf.nist.gov/tables/<id>.txt, read from the copies of
// those files in https://github.com/n-takumasa/py-janaf (src/janaf/data/<id>.txt). Per
// row: T (K), Cp, S (J/(K mol)), H-H(298.15), dfH, dfG (kJ/mol), log Kf.
struct Published {
  double t, cp, s, h, dfh, dfg, log_kf;
};

// How far the database may stand from a table: its fit, and where its evaluation is
// another one (the note says which), the difference of the sources.
struct Tolerance {
  double cp_relative, s, h_relative, dfh, dfg, log_kf;
};

// A tolerance for the rows up to a temperature: the sources agree to some temperature
// and part above it.
struct Band {
  double up_to;
  Tolerance tolerance;
};

struct Species {
  const char* entry;      // the database's name
  const char* element;    // the element whose reference table this is, for the checks
  const char* table;      // the JANAF table cited
  // The database's dfH(298.15) minus the table's, where it takes the heat of formation
  // from another source: the formation columns are compared with it taken off.
  double dfh_apart;
  std::vector<Band> bands;
  std::vector<Published> rows;
};

// The database's fits of agreeing evaluations (its entries here are Gurvich's, CODATA's,
// Woolley's and TRC's): within 0.4% in Cp, 0.1 J/(K mol) in S, 0.2% in H-H(298.15), 0.2
// kJ/mol in dfH, 0.1 in dfG and 0.01 in log Kf. Largest: OH's Cp at 298.15 K, 0.33%
// (29.886 against 29.986); at 3000 K O2's S and H-H(298.15), 0.055 and 0.104, CO2's dfH
// and dfG, 0.121 and 0.067.
const Tolerance FIT = {0.004, 0.1, 0.002, 0.2, 0.1, 0.01};
const double ALL = 3000;

const Species PUBLISHED[] = {
    // The database's water is Woolley's (1987): above 1000 K its Cp stands above JANAF's,
    // by 1.9% at 3000 K, and so H-H(298.15) by 1.1 kJ/mol and dfH with it.
    {"H2O", nullptr, "H-064 Water (H2O), H2O1(g)", 0,
     {{1000, FIT}, {ALL, {0.025, 0.6, 0.01, 1.2, 0.4, 0.01}}},
     {{298.15, 33.590, 188.834, 0.000, -241.826, -228.582, 40.047},
      {500, 35.226, 206.534, 6.925, -243.826, -219.051, 22.884},
      {1000, 41.268, 232.738, 26.000, -247.857, -192.590, 10.060},
      {2000, 51.180, 264.769, 72.790, -251.575, -135.528, 3.540},
      {3000, 55.748, 286.504, 126.549, -253.024, -77.163, 1.344}}},
    {"CO2", nullptr, "C-095 Carbon Dioxide (CO2), C1O2(g)", 0, {{ALL, FIT}},
     {{298.15, 37.129, 213.795, 0.000, -393.522, -394.389, 69.095},
      {500, 44.627, 234.901, 8.305, -393.666, -394.939, 41.259},
      {1000, 54.308, 269.299, 33.397, -394.623, -395.886, 20.679},
      {2000, 60.350, 309.293, 91.439, -396.784, -396.333, 10.351},
      {3000, 62.229, 334.169, 152.852, -400.111, -395.461, 6.886}}},
    {"CO", nullptr, "C-093 Carbon Monoxide (CO), C1O1(g)", 0, {{ALL, FIT}},
     {{298.15, 29.142, 197.653, 0.000, -110.527, -137.163, 24.030},
      {500, 29.794, 212.831, 5.931, -110.003, -155.414, 16.236},
      {1000, 33.183, 234.538, 21.690, -111.983, -200.275, 10.461},
      {2000, 36.250, 258.714, 56.744, -118.896, -286.034, 7.470},
      {3000, 37.217, 273.623, 93.546, -127.415, -367.826, 6.404}}},
    // The database takes OH's heat of formation from Ruscic (2002), 37.278 kJ/mol, not
    // JANAF's 38.987; its functions are Gurvich's (1978), whose Cp parts from JANAF's
    // above 2000 K (0.8% at 3000 K).
    {"OH", nullptr, "H-038 Hydroxyl (OH), H1O1(g)", 37.278 - 38.987,
     {{2000, FIT}, {ALL, {0.01, 0.15, 0.003, 0.25, 0.1, 0.01}}},
     {{298.15, 29.986, 183.708, 0.000, 38.987, 34.277, -6.005},
      {500, 29.521, 199.066, 5.992, 38.995, 31.070, -3.246},
      {1000, 30.676, 219.736, 20.935, 38.230, 23.391, -1.222},
      {2000, 34.670, 242.327, 53.762, 36.685, 9.197, -0.240},
      {3000, 36.736, 256.824, 89.584, 35.194, -4.241, 0.074}}},
    {"N2", "N2", "N-023 Nitrogen (N2), N2(ref)", 0, {{ALL, FIT}},
     {{298.15, 29.124, 191.609, 0.000, 0, 0, 0},
      {500, 29.580, 206.739, 5.911, 0, 0, 0},
      {1000, 32.697, 228.170, 21.463, 0, 0, 0},
      {2000, 35.971, 252.074, 56.137, 0, 0, 0},
      {3000, 37.030, 266.891, 92.715, 0, 0, 0}}},
    {"O2", "O2", "O-029 Oxygen (O2), O2(ref)", 0, {{ALL, FIT}},
     {{298.15, 29.376, 205.147, 0.000, 0, 0, 0},
      {500, 31.091, 220.693, 6.084, 0, 0, 0},
      {1000, 34.870, 243.578, 22.703, 0, 0, 0},
      {2000, 37.741, 268.748, 59.175, 0, 0, 0},
      {3000, 39.864, 284.466, 98.013, 0, 0, 0}}},
    {"H2", "H2", "H-050 Hydrogen (H2), H2(ref)", 0, {{ALL, FIT}},
     {{298.15, 28.836, 130.680, 0.000, 0, 0, 0},
      {500, 29.260, 145.737, 5.882, 0, 0, 0},
      {1000, 30.205, 166.216, 20.680, 0, 0, 0},
      {2000, 34.280, 188.418, 52.951, 0, 0, 0},
      {3000, 37.087, 202.891, 88.740, 0, 0, 0}}},
    // The database's range begins at 300 K: 298.15 K is that range's.
    {"C(gr)", "C", "C-002 Carbon (C), C1(ref), graphite", 0, {{ALL, FIT}},
     {{298.15, 8.517, 5.740, 0.000, 0, 0, 0},
      {500, 14.623, 11.662, 2.365, 0, 0, 0},
      {1000, 21.610, 24.457, 11.795, 0, 0, 0},
      {2000, 25.094, 40.771, 35.525, 0, 0, 0},
      {3000, 26.611, 51.253, 61.427, 0, 0, 0}}},
    // The reference table of aluminium, crystal to 933.45 K and liquid above (JANAF's
    // becomes the gas at 2790.8 K: 3000 K is left out). The database's aluminium (Cox,
    // 1989) takes up 0.16 kJ/mol more between 298.15 K and the melting point: the
    // liquid's H-H(298.15) and S stand that much above.
    {"AL(cr)", "Al", "Al-001 Aluminum (Al), Al1(ref)", 0, {{ALL, FIT}},
     {{298.15, 24.209, 28.275, 0.000, 0, 0, 0},
      {500, 26.842, 41.501, 5.186, 0, 0, 0}}},
    {"AL(L)", "Al", "Al-001 Aluminum (Al), Al1(ref)", 0,
     {{ALL, {0.004, 0.25, 0.006, 0.2, 0.1, 0.01}}},
     {{1000, 31.751, 73.400, 30.806, 0, 0, 0},
      {2000, 31.751, 95.408, 62.557, 0, 0, 0}}},
    // The database's corundum is Gurvich's (1996): above 1200 K its Cp is a line that
    // rises faster than JANAF's, 3.0% above it at 2000 K. At 1000 K dfH takes the
    // aluminium's difference (above). The crystal melts at 2327 K: 3000 K is the liquid's.
    // JANAF's log Kf of corundum stand up to 0.007 from its own dfG at 298.15 K.
    {"AL2O3(a)", nullptr, "Al-096 Aluminum Oxide, Alpha (Al2O3), Al2O3(cr)", 0,
     {{1000, {0.004, 0.2, 0.002, 0.3, 0.1, 0.015}}, {ALL, {0.035, 0.6, 0.005, 0.6, 0.5, 0.015}}},
     {{298.15, 79.015, 50.950, 0.000, -1675.692, -1582.275, 277.208},
      {500, 106.131, 99.388, 19.145, -1676.045, -1518.718, 158.659},
      {1000, 124.771, 180.210, 77.965, -1693.394, -1361.437, 71.114},
      {2000, 136.608, 271.056, 209.710, -1679.858, -1034.096, 27.008}}},
    // The liquid at 3000 K, H-H(298.15) from the crystal: Gurvich's liquid has a Cp of
    // 162.9 J/(K mol), JANAF's 192.464, 15% apart. The formation columns are left out:
    // JANAF's aluminium is the gas there, the database's the liquid.
    {"AL2O3(L)", nullptr, "Al-101 Aluminum Oxide (Al2O3), Al2O3(cr,l)", 0,
     {{ALL, {0.16, 6.5, 0.035, 0, 0, 0}}},
     {{3000, 192.464, 388.544, 495.375, NONE, NONE, NONE}}},
    // The database's methane is Gurvich's (1991), JANAF's was last reviewed in 1961 (NIST
    // Chemistry WebBook, methane, gas phase thermochemistry, "Data last reviewed in March,
    // 1961": https://webbook.nist.gov/cgi/cbook.cgi?Source=1929CLU41&Units=SI&Mask=7).
    // The heats of formation are -74.600 and -74.873 kJ/mol, S(298.15) stands 0.12
    // J/(K mol) apart, and above 500 K the database's Cp stands ever higher, 2.6% at 1000
    // K, 7.5% at 2000 and 13% at 3000 K, the other columns with it.
    {"CH4", nullptr, "C-067 Methane (CH4), C1H4(g)", -74.600 - -74.873,
     {{500, {0.006, 0.2, 0.004, 0.05, 0.1, 0.01}},
      {1000, {0.03, 1.0, 0.015, 0.6, 0.35, 0.02}},
      {2000, {0.08, 4.0, 0.045, 5.0, 2.5, 0.07}},
      {ALL, {0.14, 8.0, 0.07, 15.5, 8.5, 0.15}}},
     {{298.15, 35.639, 186.251, 0.000, -74.873, -50.768, 8.894},
      {500, 46.342, 207.014, 8.200, -80.802, -32.741, 3.420},
      {1000, 71.795, 247.549, 38.179, -89.849, 19.492, -1.018},
      {2000, 94.399, 305.853, 123.592, -92.709, 130.802, -3.416},
      {3000, 101.389, 345.690, 222.076, -91.705, 242.332, -4.219}}},
};

const Tolerance& tolerance_at(const Species& species, double t) {
  for (const Band& band : species.bands) {
    if (t <= band.up_to) return band.tolerance;
  }
  return species.bands.back().tolerance;
}

bool is_fit(const Tolerance& tolerance) {
  return tolerance.cp_relative == FIT.cp_relative && tolerance.s == FIT.s &&
         tolerance.h_relative == FIT.h_relative && tolerance.dfh == FIT.dfh &&
         tolerance.dfg == FIT.dfg && tolerance.log_kf == FIT.log_kf;
}

// The cited tables agree with themselves: log Kf = -dfG/(R T ln 10) to the printed digits;
// dfG = dfH - T dfS with the elements' entropies of the tables cited here; between two
// rows of a table, H-H(298.15) and S grow by the mean of a Cp between the two rows' Cp.
TEST(PublishedTables, TheCitedValuesAreConsistent) {
  std::map<std::string, std::map<double, double>> entropy;  // by element table
  for (const Species& species : PUBLISHED) {
    for (const Published& row : species.rows) {
      entropy[species.element ? species.element : species.entry][row.t] = row.s;
    }
  }
  struct Formation {
    const char* entry;
    std::vector<std::pair<const char*, double>> elements;  // element table, moles
  } formations[] = {
      {"H2O", {{"H2", 1}, {"O2", 0.5}}},       {"CO2", {{"C", 1}, {"O2", 1}}},
      {"CO", {{"C", 1}, {"O2", 0.5}}},         {"OH", {{"H2", 0.5}, {"O2", 0.5}}},
      {"AL2O3(a)", {{"Al", 2}, {"O2", 1.5}}},  {"CH4", {{"C", 1}, {"H2", 2}}},
  };
  int formation_rows = 0;
  for (const Species& species : PUBLISHED) {
    const bool corundum = std::string(species.entry) == "AL2O3(a)";
    for (const Published& row : species.rows) {
      SCOPED_TRACE(std::string(species.entry) + " " + std::to_string(row.t));
      if (std::isnan(row.dfg)) continue;
      EXPECT_NEAR(row.log_kf, -row.dfg * 1000 / (GAS_CONSTANT * row.t * std::log(10.0)),
                  corundum ? 0.008 : 0.0015);
      for (const Formation& formation : formations) {
        if (std::string(formation.entry) != species.entry) continue;
        double dfs = row.s;
        for (const auto& [element, moles] : formation.elements) {
          ASSERT_EQ(entropy[element].count(row.t), 1u) << element;
          dfs -= moles * entropy[element][row.t];
        }
        EXPECT_NEAR(row.dfg, row.dfh - row.t * dfs / 1000, 0.006);
        ++formation_rows;
      }
    }
    for (size_t k = 1; k < species.rows.size(); ++k) {
      const Published& a = species.rows[k - 1];
      const Published& b = species.rows[k];
      SCOPED_TRACE(std::string(species.entry) + " " + std::to_string(a.t) + " to " +
                   std::to_string(b.t));
      const double low = std::min(a.cp, b.cp);
      const double high = std::max(a.cp, b.cp);
      const double mean_h = (b.h - a.h) * 1000 / (b.t - a.t);
      const double mean_s = (b.s - a.s) / std::log(b.t / a.t);
      EXPECT_TRUE(mean_h >= low - 0.01 && mean_h <= high + 0.01) << mean_h;
      EXPECT_TRUE(mean_s >= low - 0.01 && mean_s <= high + 0.01) << mean_s;
    }
  }
  EXPECT_EQ(formation_rows, 29);
}

// A species' row at T, from every entry of its name.
TableRow row_of(const Database& database, const std::string& name, double t) {
  ThermoEntry entry;
  ThermoFunctions functions;
  std::string reason;
  const auto& entries = database.names.at({false, name});
  EXPECT_TRUE(read_thermo_entries(entries, entry, functions, reason)) << reason;
  std::vector<TableRow> rows = rows_at(entry, functions, database.references, t);
  return rows.back();
}

TEST(PublishedTables, TheTablesAgreeWithinTheFitsAndTheSources) {
  NEED_DATABASE(database);
  struct Largest {
    double difference = 0;
    double t = 0;
  };
  const char* names[] = {"Cp", "S", "H-H298", "dfH", "dfG", "log Kf"};
  // Per species, the largest differences as they are; over the rows where the sources
  // agree (their band FIT), those compared, Cp relative.
  std::map<std::string, Largest[6]> largest;
  Largest agreeing[6];
  std::string agreeing_where[6];
  int compared = 0;
  for (const Species& species : PUBLISHED) {
    for (const Published& published : species.rows) {
      const Tolerance& tolerance = tolerance_at(species, published.t);
      const TableRow row = row_of(*database, species.entry, published.t);
      SCOPED_TRACE(std::string(species.entry) + " at " + std::to_string(published.t) + " K (" +
                   species.table + ")");
      ASSERT_TRUE(row.has_values && row.has_formation) << row.note;
      const double apart = species.dfh_apart;
      const double ln10 = std::log(10.0);
      struct Value {
        double ours, theirs, tolerance, apart;
      } values[] = {
          {row.cp, published.cp, tolerance.cp_relative * published.cp, 0},
          {row.s, published.s, tolerance.s, 0},
          {row.h_relative, published.h, std::max(0.02, tolerance.h_relative * published.h), 0},
          {row.dfh, published.dfh, tolerance.dfh, apart},
          {row.dfg, published.dfg, tolerance.dfg, apart},
          {row.log_kf, published.log_kf, tolerance.log_kf,
           -apart * 1000 / (GAS_CONSTANT * published.t * ln10)},
      };
      for (int v = 0; v < 6; ++v) {
        const Value& value = values[v];
        if (std::isnan(value.theirs)) continue;
        ++compared;
        EXPECT_NEAR(value.ours - value.apart, value.theirs, value.tolerance) << names[v];
        const double difference = std::fabs(value.ours - value.theirs);
        Largest& most = largest[species.entry][v];
        if (difference > most.difference) most = {difference, published.t};
        const double residual =
            std::fabs(value.ours - value.apart - value.theirs) / (v == 0 ? value.theirs : 1);
        if (is_fit(tolerance) && residual > agreeing[v].difference) {
          agreeing[v] = {residual, published.t};
          agreeing_where[v] = species.entry;
        }
      }
    }
  }
  for (const Species& species : PUBLISHED) {
    std::printf("%-9s", species.entry);
    for (int v = 0; v < 6; ++v) {
      const Largest& most = largest[species.entry][v];
      if (most.t > 0) std::printf(" %s %.3f (%.0f K)", names[v], most.difference, most.t);
    }
    std::printf("\n");
  }
  std::printf("where the sources agree:");
  for (int v = 0; v < 6; ++v) {
    std::printf(" %s %.*f%s (%s, %.0f K)", names[v], v == 0 ? 2 : 3,
                agreeing[v].difference * (v == 0 ? 100 : 1), v == 0 ? "%" : "",
                agreeing_where[v].c_str(), agreeing[v].t);
  }
  std::printf("\n");
  EXPECT_EQ(compared, 321);
}

// Over every species of the database at the default grid: the formation columns from
// each element's own reference entries, their tables read afresh; log Kf from dfG; the
// reference elements 0 in their ranges.
TEST(DatabaseTables, FormationPropertiesAreConsistentOverEverySpecies) {
  NEED_DATABASE(database);
  const double ln10 = std::log(10.0);
  long rows_checked = 0;
  long unreadable = 0;
  double worst_dfh = 0;
  double worst_dfg = 0;
  double worst_log_kf = 0;
  std::map<std::string, ThermoFunctions> element_tables;  // by reference name
  auto reference_values = [&](const ReferenceEntry& reference, double t) {
    ThermoFunctions& functions = element_tables[reference.source_name];
    if (functions.pieces.empty()) {
      ThermoEntry entry;
      std::string reason;
      read_thermo_entries(database->names.at({false, reference.source_name}), entry, functions,
                          reason);
    }
    ThermoValues values;
    EXPECT_TRUE(functions.values_at(t, values)) << reference.source_name << " " << t;
    return values;
  };
  for (const auto& [key, entries] : database->names) {
    ThermoEntry entry;
    ThermoFunctions functions;
    std::string reason;
    if (!read_thermo_entries(entries, entry, functions, reason) || functions.pieces.empty()) {
      ++unreadable;
      continue;
    }
    for (double t : default_temperatures(entry, functions, database->references)) {
      for (const TableRow& row : rows_at(entry, functions, database->references, t)) {
        if (!row.has_formation) continue;
        ++rows_checked;
        // Each element's own reference entry, its values read afresh.
        ThermoValues species;
        ASSERT_TRUE(functions.values_at(t, species));
        double dfh = species.h;
        double dfs = row.s;
        ASSERT_EQ(row.references.size(), entry.elements.size()) << entry.source_name;
        for (size_t e = 0; e < entry.elements.size(); ++e) {
          ASSERT_EQ(row.references[e]->element, entry.elements[e].symbol)
              << entry.source_name << " " << t;
          const ThermoValues reference = reference_values(*row.references[e], t);
          const double share = entry.elements[e].count / row.references[e]->atoms;
          dfh -= share * reference.h;
          dfs -= share * reference.s;
        }
        worst_dfh = std::max(worst_dfh, std::fabs(dfh / 1000 - row.dfh));
        const double dfg = row.dfh - t * dfs / 1000;
        worst_dfg = std::max(worst_dfg, std::fabs(dfg - row.dfg));
        worst_log_kf =
            std::max(worst_log_kf, std::fabs(row.log_kf + row.dfg * 1000 / (GAS_CONSTANT * t * ln10)));
        bool own = !key.first && entry.elements.size() == 1 && row.references.size() == 1 &&
                   row.references[0]->source_name == entry.source_name;
        if (own) {
          EXPECT_NEAR(row.dfh, 0, 1e-9) << entry.source_name << " " << t;
          EXPECT_NEAR(row.dfg, 0, 1e-9) << entry.source_name << " " << t;
          EXPECT_NEAR(row.log_kf, 0, 1e-9) << entry.source_name << " " << t;
        }
      }
    }
  }
  std::printf("%ld rows; dfH from the elements' tables within %.3g kJ/mol, dfG - (dfH - T dfS) "
              "at most %.3g kJ/mol, log Kf + dfG/(RT ln 10) at most %.3g; %ld names without "
              "functions\n",
              rows_checked, worst_dfh, worst_dfg, worst_log_kf, unreadable);
  EXPECT_GT(rows_checked, 90000);
  EXPECT_LT(worst_dfh, 1e-9);
  EXPECT_LT(worst_dfg, 1e-9);
  EXPECT_LT(worst_log_kf, 1e-9);
}

// Where one entry's ranges meet, the functions of both sides agree to the fit's
// precision. (Between the entries of one name they may not: a lambda transition's Cp.)
TEST(DatabaseTables, FunctionsAreContinuousWhereOneEntrysRangesMeet) {
  NEED_DATABASE(database);
  struct Jump {
    double size = 0;
    std::string where;
  } cp, h, s;
  int boundaries = 0;
  std::vector<std::string> broken;
  for (const NasaEntry& one : database->source.entries) {
    ThermoEntry entry;
    ThermoFunctions functions;
    std::string reason;
    if (!read_thermo_entries({&one}, entry, functions, reason)) continue;
    for (size_t k = 1; k < functions.pieces.size(); ++k) {
      const ThermoPiece& lower = functions.pieces[k - 1];
      const ThermoPiece& upper = functions.pieces[k];
      ++boundaries;
      const ThermoValues a = piece_values(lower, lower.high);
      const ThermoValues b = piece_values(upper, upper.low);
      const std::string where = one.source_name + " at " + std::to_string(lower.high) + " K";
      EXPECT_EQ(lower.high, upper.low) << where;
      if (std::fabs(a.cp - b.cp) > 1.0 || std::fabs(a.h - b.h) > 50 || std::fabs(a.s - b.s) > 0.05) {
        broken.push_back(where);
        continue;
      }
      for (auto [jump, size] : {std::pair<Jump*, double>{&cp, std::fabs(a.cp - b.cp)},
                                {&h, std::fabs(a.h - b.h) / 1000},
                                {&s, std::fabs(a.s - b.s)}}) {
        if (size > jump->size) *jump = {size, where};
      }
    }
  }
  for (const std::string& where : broken) std::printf("not continuous: %s\n", where.c_str());
  // The database's own breaks: liquid aluminium nitride's two ranges do not meet (68
  // kJ/mol in H), and sodium cyanide's narrow ranges about its lambda transition, fitted
  // to the peak of Cp, leave it in steps.
  EXPECT_EQ(broken, (std::vector<std::string>{"ALN(L) at 2700.000000 K", "NaCN(II) at 287.700000 K",
                                              "NaCN(III) at 293.150000 K"}));
  std::printf("%d boundaries; largest jumps elsewhere: Cp %.4f J/(K mol) (%s), H %.5f kJ/mol (%s), "
              "S %.4f J/(K mol) (%s)\n",
              boundaries, cp.size, cp.where.c_str(), h.size, h.where.c_str(), s.size,
              s.where.c_str());
  EXPECT_GT(boundaries, 1000);
}

}  // namespace
}  // namespace specx
