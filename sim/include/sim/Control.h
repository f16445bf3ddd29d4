#pragma once
// Control of the simulated scanner for tests and tools: what a person does at the real device
// (loading paper, pressing a key) and what a test needs besides (pacing, the command log, faults).
//
// There is one device per machine (per Wine prefix). Its state lives in the file
// C:\ProgramData\QX410Sim\device.state, mapped by every process that uses it under the name
// Local\QX410SimDevice and guarded by the mutex Local\QX410SimDeviceLock, so tests, the 32-bit
// driver and the 64-bit event library all see the same feeder, panel, service pages, faults and
// log. When the file is made anew, the sheets listed in C:\ProgramData\QX410Sim\feeder.txt (one a
// line, as ParseSheet reads them) are put into the feeder.
//
// Every call takes the device's lock for its own duration only; none throws.

#include <cstdint>
#include <string>
#include <vector>

#include "simcore/Device.h"
#include "simcore/Sheet.h"
#include "simcore/State.h"

namespace sim {

using simcore::FaceSpec;
using simcore::LogEntry;
using simcore::Sense;
using simcore::SheetSpec;

/// What goes wrong, and when.
struct Fault {
    simcore::FaultKind kind = simcore::FaultKind::Sense;
    Sense sense;  // for FaultKind::Sense
};

/// Operation-panel inputs.
enum class PanelKey : std::uint8_t {
    JobButton1 = 0x80,  // byte 0 of the panel page; a job button shows once, then clears
    JobButton2 = 0x40,
    JobButton3 = 0x04,
};

class Control {
public:
    /// Power-on state: empty feeder, no faults, empty log, default pages and service data.
    static void Reset();

    /// Puts sheets on top of those already in the feeder (they are fed after them). Every face is
    /// checked first: an image that cannot be read fails the whole call with `error` set and
    /// nothing loaded.
    static bool LoadSheets(const std::vector<SheetSpec>& sheets, std::string* error = nullptr);
    static void ClearFeeder();
    static int SheetsInFeeder();
    static int SheetsFed();

    static void PressButton(PanelKey button);
    /// Sets byte 1 of the panel page (keys: 0x04 MF, 0x02 count only, 0x01 new file).
    static void SetKeys(std::uint8_t keys);
    /// Lights the start lamp (byte 2 of the panel page), as the scanner's own firmware may.
    static void LightStartLamp();
    static std::vector<std::uint8_t> PanelPage();

    /// At most `sheetsPerMinute` sheets start per minute; 0 lifts the limit.
    static void PaceFeeder(int sheetsPerMinute);

    /// The commands since power-on (or the last ClearLog), oldest first; at most the last 4096.
    static std::vector<LogEntry> CommandLog();
    static void ClearLog();
    static std::uint32_t CommandCount();
    /// The most commands that were out at the device at one moment since power-on or the last
    /// ClearLog, counted from every process that drives it.
    static std::uint32_t MostCommandsAtOnce();

    /// The `n`-th command from now (1: the next one) fails as told. With `opcode` only commands
    /// of that opcode count (0x28: the n-th READ).
    static bool FaultAtCommand(int n, const Fault& fault, int opcode = -1);
    /// The READ that reaches `permille` of the page of the `n`-th sheet fed from now (1: the next
    /// sheet) fails as told.
    static bool FaultInSheet(int n, const Fault& fault, int permille = 500);
    static void ClearFaults();

    static void Unplug();
    static void PlugIn();
    static bool IsPlugged();

    /// Factory values the host reads but cannot set.
    static void SetSensorOffset(std::int32_t micrometres);
    static void SetHardwareError(std::uint32_t number);
    static void SetMaxTransfer(std::uint32_t bytes);
    static std::uint32_t MaxTransfer();
    /// Device memory of the light-curve block (stamp first); shorter data leaves the rest as is.
    static void SetLightCurves(const std::vector<std::uint8_t>& block);
    static std::vector<std::uint8_t> ServicePage(int page);
    /// The analog settings and window the host sent last, for tests that check calibration.
    static std::vector<std::uint8_t> AdjustData();
};

/// Reads a sheet as feeder.txt and the tools write it: "sample letter|form|receipt|punched|blank"
/// or "file PATH" (a path without blanks), then optionally "back" and a second face, "dpi N" for
/// image files (default 300) and "skew DEGREES". False for anything else.
bool ParseSheet(const std::string& line, SheetSpec& sheet);

/// A sheet of image files (any format the platform's codecs read) at `dpi`, fed `skewDegrees`
/// askew (clockwise positive). An empty back is blank paper. Paths longer than 259 bytes in UTF-8
/// are refused by LoadSheets as unreadable.
SheetSpec ImageSheet(const std::wstring& front, const std::wstring& back = {}, int dpi = 300,
                     double skewDegrees = 0.0);

/// The built-in sample sheets, in the order a newcomer's demo scans them: a letter with a blank
/// back, a colour form, a small receipt, a punched sheet; fed `skewDegrees` askew.
std::vector<SheetSpec> SampleSheets(double skewDegrees = 0.0);

/// Loads the sample sheets into the feeder.
bool LoadSampleSheets();

}  // namespace sim
