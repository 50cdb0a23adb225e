// Realistic species for the benchmarks: formula names with phases, weights from the
// composition, spread heats of formation, every species holding oxygen so that a
// search for O alone keeps them all. The list is in name order, as the data files are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/data_file_writer.h"

namespace specx::bench {

struct BenchElement {
  const char* symbol;
  float weight;
};

inline constexpr BenchElement BENCH_ELEMENTS[] = {
    {"H", 1.008f},   {"C", 12.011f},  {"N", 14.007f},  {"F", 18.998f},  {"NA", 22.990f},
    {"MG", 24.305f}, {"AL", 26.982f}, {"SI", 28.086f}, {"P", 30.974f},  {"S", 32.06f},
    {"CL", 35.45f},  {"K", 39.098f},  {"CA", 40.078f}, {"TI", 47.867f}, {"CR", 51.996f},
    {"FE", 55.845f}, {"NI", 58.693f}, {"CU", 63.546f}, {"ZN", 65.38f},  {"ZR", 91.224f},
    {"MO", 95.95f},  {"W", 183.84f},  {"B", 10.81f},   {"LI", 6.94f},   {"BR", 79.904f},
};
inline constexpr int BENCH_ELEMENT_COUNT = sizeof BENCH_ELEMENTS / sizeof BENCH_ELEMENTS[0];
inline constexpr float OXYGEN_WEIGHT = 15.999f;
inline constexpr const char* BENCH_PHASES[] = {"(G)", "(CR)", "(L)", "(CR1)", "(CR2)", "(A)"};
inline constexpr int BENCH_PHASE_COUNT = sizeof BENCH_PHASES / sizeof BENCH_PHASES[0];

struct BenchRandom {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint32_t below(uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16) % bound;
  }
};

// `count` distinct species, sorted by name (byte order).
inline std::vector<SpeciesRecord> oxygen_species(int count) {
  std::map<std::string, SpeciesRecord> by_name;
  BenchRandom random;
  while (static_cast<int>(by_name.size()) < count) {
    std::vector<std::pair<std::string, float>> elements;
    std::string name;
    float weight = 0.0f;
    const int others = static_cast<int>(random.below(4));   // 0 to 3 besides O
    int chosen[3] = {-1, -1, -1};
    for (int k = 0; k < others; ++k) {
      int pick;
      bool repeated;
      do {
        pick = static_cast<int>(random.below(BENCH_ELEMENT_COUNT));
        repeated = false;
        for (int j = 0; j < k; ++j) repeated = repeated || chosen[j] == pick;
      } while (repeated);
      chosen[k] = pick;
      const int moles = 1 + static_cast<int>(random.below(4));
      name += BENCH_ELEMENTS[pick].symbol;
      if (moles > 1) name += std::to_string(moles);
      elements.push_back({BENCH_ELEMENTS[pick].symbol, static_cast<float>(moles)});
      weight += static_cast<float>(moles) * BENCH_ELEMENTS[pick].weight;
    }
    const int oxygen = 1 + static_cast<int>(random.below(5));
    name += "O";
    if (oxygen > 1) name += std::to_string(oxygen);
    elements.push_back({"O", static_cast<float>(oxygen)});
    weight += static_cast<float>(oxygen) * OXYGEN_WEIGHT;
    name += BENCH_PHASES[random.below(BENCH_PHASE_COUNT)];
    if (name.size() > static_cast<size_t>(NAME_LENGTH) || by_name.count(name) != 0) continue;
    const float heat = static_cast<float>(random.below(400000)) / 100.0f - 3500.0f;
    const int16_t code = static_cast<int16_t>(1 + by_name.size());
    by_name.emplace(name, make_species(name, code, weight, heat, elements));
  }
  std::vector<SpeciesRecord> species;
  for (auto& entry : by_name) species.push_back(entry.second);
  return species;
}

inline bool write_bench_data_file(const std::string& path, const std::vector<SpeciesRecord>& species) {
  const std::string bytes = data_file_bytes(species);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace specx::bench
