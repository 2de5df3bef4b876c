// The report's closing sentence, for the text report and the JSON alike:
// what the check showed, and no more. An entry that the test machine could
// follow only part of the way (Outcome::beyondMachine) is no failure, but
// neither is it shown to start, and the sentence says so. A check of a
// range of entries says so of the entries in its range.
#include <string>

#include "report.h"

namespace check {

Finding verdict(const Report& r) {
  Finding f(FindingKind::problemsFound);
  if (!r.problems.empty()) {
    f.count = r.problems.size();
    return f;
  }
  for (const Entry& e : r.entries) {
    if (!e.offered || !r.simulated.holds(e.index)) continue;
    f.offered++;
    if (e.simulated.outcome == Outcome::starts) f.starts++;
    if (e.simulated.outcome == Outcome::beyondMachine) f.entries.push_back(e.index);
  }
  f.kind = f.entries.empty() ? FindingKind::sound : FindingKind::soundInPart;
  return f;
}

}  // namespace check
