// Cartridges as earlier releases of tarvolin built them, for the checks of
// older layouts.
#pragma once

#include <string>

#include "files.h"

namespace tests {

// A cartridge as the tarvolin before menu pages built it, with that
// tarvolin's menu bank: programs back to back in entries A, B and D (marks
// 1, 2 and 4, titled "Old"), entry C empty (its slot flagged, its row
// without letter), slot 26 flagged.
Bytes cartridgeBeforePages();

// A cartridge as the tarvolin before the identification built it (the
// release whose menu bank is the committed image without its 9
// identification bytes): "examples.car" from examples/menu.txt, and
// "paged.car", 30 entries on 2 pages from paged-menu.txt (the four example
// programs in turn), both in fixtures/before-identification.tar.xz.
Bytes cartridgeBeforeIdentification(const std::string &name);

}  // namespace tests
