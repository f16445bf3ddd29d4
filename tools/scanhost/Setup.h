#pragma once
// What a scan needs before the driver starts: its settings name the simulated scanner, and the
// sheets lie in the feeder.

#include <string>

#include "Options.h"

namespace scanhost {

/// False with a one-line `error` when the settings cannot be written or a sheet cannot be read.
bool PrepareScanner(const Options& options, std::string& error);

}  // namespace scanhost
