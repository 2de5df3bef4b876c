// Packing: which programs are stored packed. By default none while the
// whole list fits; when it does not, the programs whose packing saves the
// most bytes first, one by one, until it fits or every one is packed.

#include <algorithm>
#include <numeric>

#include "pack.h"
#include "stages.h"

namespace builder {

bool listFits(const Programs &programs, uint32_t limit) {
  Entries entries;
  placePrograms(programs, limit, entries);
  for (size_t k = 0; k < programs.size(); k++)
    if (programs[k].outcome == LoadOutcome::ready && entries[k].outcome != EntryOutcome::placed) return false;
  return true;
}

void packPrograms(Programs &programs, uint32_t limit, Packing packing, const PackProgress &progress) {
  if (packing == Packing::none) return;
  if (packing == Packing::automatic && listFits(programs, limit)) return;

  std::vector<uint32_t> ready;
  for (uint32_t k = 0; k < programs.size(); k++)
    if (programs[k].outcome == LoadOutcome::ready) ready.push_back(k);
  std::vector<Bytes> packed(programs.size());
  uint32_t done = 0;
  for (uint32_t k : ready) {
    packed[k] = cartridge::packProgram(programs[k].program.data(), programs[k].program.size()).bytes;
    if (progress) progress(++done, uint32_t(ready.size()));
  }
  auto saving = [&](uint32_t k) { return int64_t(programs[k].program.size()) - int64_t(packed[k].size()); };
  std::stable_sort(ready.begin(), ready.end(), [&](uint32_t a, uint32_t b) { return saving(a) > saving(b); });
  for (uint32_t k : ready) {
    if (saving(k) <= 0) break;
    if (packing == Packing::automatic && listFits(programs, limit)) break;
    programs[k].plainLength = uint32_t(programs[k].program.size());
    programs[k].program = std::move(packed[k]);
    programs[k].packed = true;
  }
}

}  // namespace builder
