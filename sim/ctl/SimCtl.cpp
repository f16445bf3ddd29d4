// simctl: the simulated scanner's control interface on the command line, for people and scripts.
//
//   simctl reset | samples | feeder | log | unplug | plug
//   simctl load SHEET...      e.g. "sample letter back sample blank", "file C:\a.png dpi 200"
//   simctl press 1|2|3        a job button
//   simctl keys HEX           byte 1 of the panel (04 manual feed, 02 count only, 01 new file)
//   simctl pace SHEETS_PER_MINUTE
//   simctl fault command N KEY ASC ASCQ [OPCODE]     all numbers hex except N
//   simctl fault sheet N KEY ASC ASCQ [PERMILLE]
//   simctl lose N             the reply of the N-th command from now is lost
//   simctl offset MICROMETRES the front-to-back sensor offset
//
// `feeder` prints the number of sheets in the feeder and exits with it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/Control.h"

namespace {

int Usage() {
    std::fputs(
        "usage: simctl reset|samples|feeder|log|unplug|plug|load SHEET...|press N|keys HEX|"
        "pace N|fault command|sheet N KEY ASC ASCQ [ARG]|lose N|offset UM\n",
        stderr);
    return 2;
}

std::uint8_t Hex(const char* text) {
    return static_cast<std::uint8_t>(std::strtoul(text, nullptr, 16));
}

int Fault(int argc, char** argv) {
    if (argc < 7) return Usage();
    const std::string where = argv[2];
    const int n = std::atoi(argv[3]);
    const sim::Fault fault{simcore::FaultKind::Sense, {Hex(argv[4]), Hex(argv[5]), Hex(argv[6])}};
    bool ok = false;
    if (where == "command")
        ok = sim::Control::FaultAtCommand(n, fault, argc > 7 ? Hex(argv[7]) : -1);
    if (where == "sheet")
        ok = sim::Control::FaultInSheet(n, fault, argc > 7 ? std::atoi(argv[7]) : 500);
    return ok ? 0 : 1;
}

int PrintLog() {
    for (const auto& e : sim::Control::CommandLog()) {
        std::printf("%6u %c", e.sequence, e.front);
        for (int i = 0; i < e.cdbLength; ++i) std::printf(" %02X", e.cdb[i]);
        std::printf("  dir %u  %u/%u bytes  ", e.direction, e.transferred, e.dataLength);
        if (e.outcome == simcore::Outcome::CheckCondition) {
            std::printf("check %X/%02X/%02X\n", e.key, e.asc, e.ascq);
        } else {
            std::printf("%s\n", e.outcome == simcore::Outcome::Good ? "good" : "no reply");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    using sim::Control;
    if (verb == "reset") return Control::Reset(), 0;
    if (verb == "samples") return sim::LoadSampleSheets() ? 0 : 1;
    if (verb == "feeder") {
        const int count = Control::SheetsInFeeder();
        std::printf("%d\n", count);
        return count;
    }
    if (verb == "log") return PrintLog();
    if (verb == "unplug") return Control::Unplug(), 0;
    if (verb == "plug") return Control::PlugIn(), 0;
    if (verb == "load") {
        std::vector<sim::SheetSpec> sheets;
        for (int i = 2; i < argc; ++i) {
            sim::SheetSpec sheet;
            if (!sim::ParseSheet(argv[i], sheet)) {
                std::fprintf(stderr, "simctl: not a sheet: %s\n", argv[i]);
                return 1;
            }
            sheets.push_back(sheet);
        }
        std::string error;
        if (!Control::LoadSheets(sheets, &error)) {
            std::fprintf(stderr, "simctl: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc < 3) return Usage();
    if (verb == "press") {
        static const sim::PanelKey kButtons[] = {
            sim::PanelKey::JobButton1, sim::PanelKey::JobButton2, sim::PanelKey::JobButton3};
        const int n = std::atoi(argv[2]);
        if (n < 1 || n > 3) return Usage();
        return Control::PressButton(kButtons[n - 1]), 0;
    }
    if (verb == "keys") return Control::SetKeys(Hex(argv[2])), 0;
    if (verb == "pace") return Control::PaceFeeder(std::atoi(argv[2])), 0;
    if (verb == "fault") return Fault(argc, argv);
    if (verb == "lose") {
        return Control::FaultAtCommand(std::atoi(argv[2]), {simcore::FaultKind::LostReply, {}}) ? 0
                                                                                                : 1;
    }
    if (verb == "offset") return Control::SetSensorOffset(std::atoi(argv[2])), 0;
    return Usage();
}
