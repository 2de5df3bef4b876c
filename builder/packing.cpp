// Packing: which programs are stored packed. By default none while the
// whole list fits; when it does not, of the largest programs, as many as
// hold automaticPackLimit bytes together, those whose packing saves the
// most bytes first, one by one, until it fits or every one of them is
// packed.

#include <algorithm>
#include <numeric>

#include "pack.h"
#include "stages.h"

namespace builder {

// Every ready program placed means each one ends below the limit with all
// ready programs before it placed back to back: placePrograms' rule, the
// other lines taking no room.
bool listFits(const Programs &programs, uint32_t limit) {
  uint64_t position = cartridge::dataStart;
  for (const LoadedProgram &program : programs) {
    if (program.outcome != LoadOutcome::ready) continue;
    position += program.program.size();
    if (position > limit) return false;
  }
  return true;
}

namespace {

// The programs that automatic packing may pack, of the `ready` ones: the
// largest first (of the same length, the earlier line first), as many as
// hold automaticPackLimit bytes together; in line order. So a list of any
// length packs within a bounded time: the programs past the limit stay
// plain, which a list that fits packed seldom has (the cartridge holds a
// quarter of the limit).
std::vector<uint32_t> automaticCandidates(const Programs &programs, std::vector<uint32_t> ready) {
  std::stable_sort(ready.begin(), ready.end(), [&](uint32_t a, uint32_t b) {
    return programs[a].program.size() > programs[b].program.size();
  });
  uint64_t bytes = 0;
  size_t taken = 0;
  while (taken < ready.size() && bytes + programs[ready[taken]].program.size() <= automaticPackLimit)
    bytes += programs[ready[taken++]].program.size();
  ready.resize(taken);
  std::sort(ready.begin(), ready.end());
  return ready;
}

}  // namespace

std::optional<Bytes> PackCache::find(const Bytes &program) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = kept_.find(program);
  if (it == kept_.end()) return std::nullopt;
  it->second.used = true;
  return it->second.packed;
}

void PackCache::keep(const Bytes &program, const Bytes &packed) {
  std::lock_guard<std::mutex> hold(lock_);
  kept_[program] = {packed, true};
}

void PackCache::forgetUnused() {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (!it->second.used) {
      it = kept_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

size_t PackCache::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return kept_.size();
}

void packPrograms(Programs &programs, uint32_t limit, Packing packing, const PackProgress &progress,
                  const JobRunner &runJobs, PackCache *cache, bool underWindow) {
  if (!underWindow) cache = nullptr;
  if (packing == Packing::none) return;
  if (packing == Packing::automatic && listFits(programs, limit)) return;

  std::vector<uint32_t> ready;
  for (uint32_t k = 0; k < programs.size(); k++)
    if (programs[k].outcome == LoadOutcome::ready && (programs[k].kind == cartridge::EntryKind::program ||
                                                      programs[k].rom.size() == cartridge::romBytes16k))
      ready.push_back(k);  // an 8 KB ROM's start is as short as it gets; a 16 KB one's holds its lower half
  if (packing == Packing::automatic) ready = automaticCandidates(programs, std::move(ready));
  // Each job reads its own program and writes its own slot of `packed`, so
  // the jobs may run at once and in any order. finished() comes one call
  // at a time (JobRunner), so `done` counts up without a lock.
  std::vector<Bytes> packed(programs.size());
  const uint32_t total = uint32_t(ready.size());
  uint32_t done = 0;
  const auto pack = [&](size_t i) {
    const Bytes &program = programs[ready[i]].program;
    if (std::optional<Bytes> kept = cache ? cache->find(program) : std::nullopt) {
      packed[ready[i]] = std::move(*kept);
      return;
    }
    // A 16 KB ROM's lower half only: its start code stays plain
    // (writeRomBank).
    const size_t part =
        programs[ready[i]].kind == cartridge::EntryKind::rom ? cartridge::rom16kPackedPart : program.size();
    packed[ready[i]] =
        cartridge::packProgram(program.data(), part, cartridge::PackCosts::fastLoading(), underWindow).bytes;
    packed[ready[i]].insert(packed[ready[i]].end(), program.begin() + part, program.end());
    if (cache) cache->keep(program, packed[ready[i]]);
  };
  const auto finished = [&] {
    ++done;
    if (progress) progress(done, total);
  };
  if (runJobs) {
    runJobs(ready.size(), pack, finished);
  } else {
    for (size_t i = 0; i < ready.size(); i++) {
      pack(i);
      finished();
    }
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
