// What every builder test includes: the common test support (files,
// binary-load fixtures, builds through the real tarvolin program) and the
// builder's own declarations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binary_load.h"
#include "builds.h"
#include "files.h"
#include "run_program.h"
#include "stages.h"

using namespace tests;

// The format's and the build's numbers the tests use.
using builder::lineLimit;
using builder::pathLimit;
using builder::programLimit;
using builder::titleLimit;
using cartridge::bankSize;
using cartridge::carHeaderLength;
using cartridge::dataStart;
using cartridge::fillByte;
using cartridge::logoArea;
using cartridge::logoAreaLength;
using cartridge::slotSize;
using cartridge::tailBankNumber;
using cartridge::menuBankLength;
using cartridge::tailLength;
constexpr uint32_t titleCells = cartridge::writtenLayout.titleCells;
constexpr uint32_t extensionLength = cartridge::writtenLayout.extensionLength;
// Where the written cartridge has its menu extension (image offset).
constexpr uint32_t extensionOffset = cartridge::writtenCartridge.topStart(cartridge::TopPart::menuExtension, {});
