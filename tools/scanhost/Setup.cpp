/*
 * Gets the user's settings and the simulated scanner ready for a scan. The settings file is
 * written first and the feeder filled second; if the first step fails, the feeder is left as it
 * was.
 */
#include "Setup.h"

#include <windows.h>
#include <shlobj.h>

#include "sim/Control.h"

namespace scanhost {
namespace {

/// The driver's settings in the user's ISIS folder: the scanner model and its still-image
/// connection, so that the driver starts without asking.
bool Configure(std::string& error) {
    char folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        error = "the user's application data folder cannot be found";
        return false;
    }
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    // Windows creates a missing ini file but not its folder, which is why the folder is made
    // above. Only these two keys are replaced; other entries stay.
    if (!::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()) ||
        !::WritePrivateProfileStringA("QX410", "Connection", "STI - 0001", file.c_str())) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

// Without --sheet the samples are loaded, and --sheet-dpi has no effect on them; the skew applies
// to both kinds.
bool LoadFeeder(const Options& o, std::string& error) {
    std::vector<sim::SheetSpec> sheets;
    if (o.sheets.empty()) {
        sheets = sim::SampleSheets(o.skew.value_or(0.0));
    } else {
        for (const auto& [front, back] : o.sheets)
            sheets.push_back(
                sim::ImageSheet(front, back, o.sheetDpi.value_or(300), o.skew.value_or(0.0)));
    }
    sim::Control::ClearFeeder();
    if (!sim::Control::LoadSheets(sheets, &error)) {
        // Keeps the promise of a message with every failure.
        if (error.empty()) error = "a sheet cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool PrepareScanner(const Options& options, std::string& error) {
    return Configure(error) && LoadFeeder(options, error);
}

}  // namespace scanhost
