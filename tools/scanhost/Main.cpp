// scanhost: scans sheets through the driver module into PNG files. ./dev scan runs it.

#include <windows.h>

#include <cstdio>
#include <vector>

#include "Options.h"
#include "Scan.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    std::string error;
    const auto options = scanhost::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "scanhost: %s\n%s", error.c_str(), scanhost::kUsage);
        return 2;
    }
    return scanhost::RunScan(*options, stdout, stderr);
}
