// How far the scanner's driver gets over the simulated scanner, in a process of its own, since a
// part of the driver that is not written yet ends its process: it prints "[started]" once the
// driver has started and "[page]" once one side has been read, and ends with 0 after both.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScannerRig.h"
#include "host/IsisHost.h"
#include "sim/Control.h"

int main() {
    // A crash ends the probe at once instead of waiting in a debugger.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::string path = scannerrig::InstalledDriver();
    host::IsisHost driver(std::wstring(path.begin(), path.end()));
    std::int32_t result = driver.Loaded() ? driver.Open(1) : -1;
    if (result >= 0) result = driver.Start();
    if (result >= 0) result = driver.ConnectSink();
    if (result < 0) {
        std::fprintf(stderr, "the driver did not start: %s\n", driver.ErrorText(result).c_str());
        return 1;
    }
    std::fprintf(stderr, "[started]\n");
    std::fflush(stderr);
    sim::SheetSpec letter;
    sim::Control::ClearFeeder();
    if (!sim::ParseSheet("sample letter", letter) || !sim::Control::LoadSheets({letter})) {
        std::fprintf(stderr, "the feeder could not be loaded\n");
        return 1;
    }
    host::Page page;
    if (driver.ReadPage(page, 65535, result) != host::PageEnd::kPage) {
        std::fprintf(stderr, "no page: %s\n", driver.ErrorText(result).c_str());
        return 1;
    }
    std::fprintf(stderr, "[page]\n");
    return 0;
}
