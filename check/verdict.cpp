// The report's closing sentence, for the text report and the JSON alike:
// what the check showed, and no more. An entry that the test machine could
// follow only part of the way (Outcome::beyondMachine) is no failure, but
// neither is it shown to start, and the sentence says so.
#include <string>

#include "report.h"

namespace check {

std::string verdict(const Report& r) {
  if (!r.problems.empty())
    return grouped(r.problems.size()) + (r.problems.size() == 1 ? " problem" : " problems") +
           " found";
  const std::string sound = "No problems: the cartridge is sound";
  uint64_t offered = 0, starts = 0;
  std::string partly;  // the names of the entries followed only part of the way
  for (const Entry& e : r.entries) {
    if (!e.offered) continue;
    offered++;
    if (e.simulated.outcome == Outcome::starts) starts++;
    if (e.simulated.outcome == Outcome::beyondMachine)
      partly += (partly.empty() ? "" : ", ") + entryName(r, e);
  }
  if (partly.empty()) return sound + " and every entry the menu offers starts.";
  const uint64_t followed = offered - starts;
  const std::string asFar =
      " only as far as the test machine goes (not simulated further), with no failure up to there.";
  if (offered == 1) return sound + "; its one entry (" + partly + ") was followed" + asFar;
  return sound + "; " + grouped(starts) + " of the " + grouped(offered) +
         " entries the menu offers " +
         (starts == 1 ? "starts" : "start") + ", and " + grouped(followed) + " (" + partly + ") " +
         (followed == 1 ? "was" : "were") + " followed" + asFar;
}

}  // namespace check
