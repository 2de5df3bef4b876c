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
#include "tarvolin.h"

using namespace tests;
