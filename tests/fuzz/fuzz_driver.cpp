// Runs a fuzz target without libFuzzer: every file of the seed corpus given on
// the command line as it is, then a bounded number of mutations of each
// (flipped bits, cut tails, inserted and repeated bytes) from a fixed seed, so
// the run is the same every time. The mutations number about kMutations in
// all, shared out over the seeds, so that a corpus that grows makes the run
// no longer: the fuzzing itself is libFuzzer's (MAVU_FUZZ), this is a quick
// replay for every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMutations = 3000;

void Run(const Bytes& b) { LLVMFuzzerTestOneInput(b.data(), b.size()); }

Bytes Mutate(const Bytes& in, std::mt19937& rng) {
  Bytes b = in;
  switch (rng() % 5) {
    case 0:  // flip a few bits
      for (int i = 0, n = 1 + rng() % 8; i < n && !b.empty(); ++i)
        b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      break;
    case 1:  // cut the tail
      if (!b.empty()) b.resize(rng() % b.size());
      break;
    case 2:  // overwrite bytes with extreme values
      for (int i = 0, n = 1 + rng() % 4; i < n && !b.empty(); ++i)
        b[rng() % b.size()] = (rng() & 1) ? 0xFF : 0x00;
      break;
    case 3: {  // insert random bytes
      const std::size_t at = b.empty() ? 0 : rng() % b.size();
      Bytes extra(1 + rng() % 16);
      for (auto& x : extra) x = static_cast<std::uint8_t>(rng());
      b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
      break;
    }
    default:  // repeat a slice
      if (b.size() > 2) {
        const std::size_t from = rng() % b.size(), len = 1 + rng() % (b.size() - from);
        Bytes slice(b.begin() + static_cast<std::ptrdiff_t>(from),
                    b.begin() + static_cast<std::ptrdiff_t>(from + len));
        b.insert(b.end(), slice.begin(), slice.end());
      }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(argv[i], ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (corpus.empty()) corpus.emplace_back();
  std::mt19937 rng(12345);
  const std::size_t per_seed = std::max<std::size_t>(1, kMutations / corpus.size());
  std::size_t runs = 0;
  for (const auto& seed : corpus) {
    Run(seed), ++runs;
    Bytes b = seed;
    for (std::size_t i = 0; i < per_seed; ++i) {
      b = (i % 10 == 0) ? seed : Mutate(b, rng);
      Run(b), ++runs;
    }
  }
  std::printf("%zu inputs run, no failure\n", runs);
  return 0;
}
