// Cartridges as earlier releases of tarvolin built them, for the checks of
// older layouts.
#pragma once

#include "files.h"

namespace tests {

// A cartridge as the tarvolin before menu pages built it, with that
// tarvolin's menu bank: programs back to back in entries A, B and D (marks
// 1, 2 and 4, titled "Old"), entry C empty (its slot flagged, its row
// without letter), slot 26 flagged.
Bytes cartridgeBeforePages();

}  // namespace tests
