#pragma once
// Small helpers that the preview windows share: the toolkit's version text, and the framework's
// packing of a rational into one 32-bit word.

#include "sdk/RationalPacking.h"
#include "sdk/ToolkitVersion.h"
