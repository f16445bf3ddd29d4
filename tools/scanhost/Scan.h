#pragma once
// One run of scanhost: open the driver, apply the options, scan every sheet into PNG files.

#include <cstdio>

#include "Options.h"

namespace scanhost {

/// Answers the process exit code: 0 after a scan, 1 when the driver failed, 2 for what cannot be
/// done yet or a bad command line.
int RunScan(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace scanhost
