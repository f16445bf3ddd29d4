/*
 * Implements the control calls as small pieces of work on the one shared DeviceState. Setters go
 * through Change and getters through Query, which hand the work to SharedDevice::With if the
 * device is open. Faults are first built as a slot by SlotFor and then stored by AddFault. The
 * rest turns text lines, image paths and the built-in samples into SheetSpec records, which
 * LoadSheets checks and appends to the feeder.
 */
#include "sim/Control.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "SharedDevice.h"
#include "simcore/Bytes.h"

namespace sim {

namespace {

SharedDevice& Device() { return SharedDevice::Instance(); }

// Does nothing when the device isn't open, and the caller isn't told.
template <typename F>
void Change(F&& work) {
    if (Device().IsOpen()) Device().With(work);
}

// Returns `none` when the device isn't open, so a count of 0 can mean either an empty feeder or no
// device. The work must return the same type as `none`.
template <typename R, typename F>
R Query(R none, F&& work) {
    return Device().IsOpen() ? Device().With(work) : none;
}

// Takes the first free slot. False means that all slots are in use or the device isn't open.
bool AddFault(const simcore::FaultSlot& wanted) {
    return Query(false, [&](simcore::DeviceState& s) {
        for (auto& slot : s.faults) {
            if (slot.when == simcore::FaultWhen::Free) {
                slot = wanted;
                return true;
            }
        }
        return false;
    });
}

// Fills in what goes wrong but not when: the caller still has to set `when` and the countdown or
// sheet that belongs to it. Until narrowed, the slot matches any opcode.
simcore::FaultSlot SlotFor(const Fault& fault) {
    simcore::FaultSlot slot{};
    slot.kind = fault.kind;
    slot.key = fault.sense.key;
    slot.asc = fault.sense.asc;
    slot.ascq = fault.sense.ascq;
    slot.opcode = simcore::kAnyOpcode;
    return slot;
}

// Reads only the words of one face and leaves the stream at the next word, so ParseSheet can call
// it for the front and again after "back".
bool ParseFace(std::istringstream& words, simcore::FaceSpec& face) {
    std::string kind;
    if (!(words >> kind)) return false;
    if (kind == "sample") {
        std::string name;
        words >> name;
        static const struct {
            const char* name;
            simcore::SampleId id;
        } kSamples[] = {{"letter", simcore::SampleId::Letter},
                        {"form", simcore::SampleId::ColourForm},
                        {"receipt", simcore::SampleId::Receipt},
                        {"punched", simcore::SampleId::PunchedSheet},
                        {"blank", simcore::SampleId::BlankBack}};
        for (const auto& s : kSamples) {
            if (name == s.name) {
                face = simcore::SampleFace(s.id);
                return true;
            }
        }
        return false;
    }
    if (kind == "file") {
        std::string path;
        words >> path;
        face = simcore::FileFace(path);
        return !path.empty();
    }
    return false;
}

}  // namespace

bool ParseSheet(const std::string& line, SheetSpec& sheet) {
    std::istringstream words(line);
    // Cleared before parsing, so nothing from an earlier line survives. After a false result the
    // sheet may be partly filled and shouldn't be used.
    sheet = SheetSpec{};
    if (!ParseFace(words, sheet.front)) return false;
    std::string word;
    while (words >> word) {
        if (word == "back") {
            if (!ParseFace(words, sheet.back)) return false;
        } else if (word == "dpi") {
            int dpi = 0;
            if (!(words >> dpi) || dpi < 50 || dpi > 1200) return false;
            // Applies to the faces read so far: in "file a.png dpi 200 back file b.png" only the
            // front gets 200. Sample faces keep their own resolution.
            for (FaceSpec* face : {&sheet.front, &sheet.back}) {
                if (face->kind == simcore::FaceKind::File) face->dpi = dpi;
            }
        } else if (word == "skew") {
            double degrees = 0;
            if (!(words >> degrees) || degrees < -45 || degrees > 45) return false;
            sheet.skewMilliDegrees = static_cast<std::int32_t>(degrees * 1000);
        } else {
            return false;
        }
    }
    return true;
}

void Control::Reset() {
    Change([](simcore::DeviceState& s) { simcore::PowerOn(s); });
}

bool Control::LoadSheets(const std::vector<SheetSpec>& sheets, std::string* error) {
    // All faces are checked before the state is touched, so one bad image in the list leaves the
    // feeder as it was.
    for (const auto& sheet : sheets) {
        for (const FaceSpec* face : {&sheet.front, &sheet.back}) {
            const std::string problem = Device().CheckFace(*face);
            if (!problem.empty()) {
                if (error) *error = problem;
                return false;
            }
        }
    }
    // The room check and the append run in one piece of work, so no other process can fill the
    // feeder in between. If the device isn't open, the result is false and `error` stays
    // untouched.
    return Query(false, [&](simcore::DeviceState& s) {
        if (s.feederCount + sheets.size() > simcore::kFeederCapacity) {
            // The number is spelled out here and has to change together with kFeederCapacity.
            if (error) *error = "the feeder holds at most 100 sheets";
            return false;
        }
        for (const auto& sheet : sheets) s.feeder[s.feederCount++] = sheet;
        return true;
    });
}

void Control::ClearFeeder() {
    Change([](simcore::DeviceState& s) { s.feederCount = 0; });
}

int Control::SheetsInFeeder() {
    return Query(0, [](simcore::DeviceState& s) { return static_cast<int>(s.feederCount); });
}

int Control::SheetsFed() {
    return Query(0, [](simcore::DeviceState& s) { return static_cast<int>(s.sheetsFed); });
}

void Control::PressButton(PanelKey button) {
    // The bit is added to those already set, so buttons pressed one after the other are all
    // pending; SetKeys, by contrast, replaces its whole byte.
    Change([&](simcore::DeviceState& s) { s.panel[0] |= static_cast<std::uint8_t>(button); });
}

void Control::SetKeys(std::uint8_t keys) {
    Change([&](simcore::DeviceState& s) { s.panel[1] = keys; });
}

void Control::LightStartLamp() {
    Change([](simcore::DeviceState& s) { s.panel[2] = 1; });
}

std::vector<std::uint8_t> Control::PanelPage() {
    return Query(std::vector<std::uint8_t>{}, [](simcore::DeviceState& s) {
        return std::vector<std::uint8_t>(std::begin(s.panel), std::end(s.panel));
    });
}

void Control::PaceFeeder(int sheetsPerMinute) {
    Change([&](simcore::DeviceState& s) {
        // Negative values become 0, which means no limit.
        s.sheetsPerMinute = static_cast<std::uint32_t>(std::max(0, sheetsPerMinute));
    });
}

std::vector<LogEntry> Control::CommandLog() {
    return Query(std::vector<LogEntry>{}, [](simcore::DeviceState& s) {
        std::vector<LogEntry> entries;
        for (std::size_t i = 0; i < simcore::kLogCapacity; ++i) {
            // Starting at logNext gives the oldest entry first once the ring has wrapped. Before
            // that, the slots from logNext on are still zero and are skipped: with three commands
            // logged, slots 0, 1 and 2 come out last but in order. This needs every real entry to
            // have a sequence other than 0.
            const LogEntry& e = s.log[(s.logNext + i) % simcore::kLogCapacity];
            if (e.sequence != 0) entries.push_back(e);
        }
        return entries;
    });
}

void Control::ClearLog() {
    Change([](simcore::DeviceState& s) {
        // Zeroed sequence numbers are what CommandLog takes for empty slots. The command count
        // isn't reset, so CommandCount goes on from its old value.
        std::memset(s.log, 0, sizeof s.log);
        s.logNext = 0;
        s.mostCommandsInFlight = 0;
    });
}

std::uint32_t Control::MostCommandsAtOnce() {
    return Query(0u, [](simcore::DeviceState& s) { return s.mostCommandsInFlight; });
}

std::uint32_t Control::CommandCount() {
    return Query(0u, [](simcore::DeviceState& s) { return s.commandCount; });
}

bool Control::FaultAtCommand(int n, const Fault& fault, int opcode) {
    simcore::FaultSlot slot = SlotFor(fault);
    slot.when = simcore::FaultWhen::AtCommand;
    // Anything below 1 counts as 1, the next command.
    slot.countdown = static_cast<std::uint32_t>(std::max(1, n));
    // A negative opcode stands for any command; otherwise only the low byte is kept.
    slot.opcode = opcode < 0 ? simcore::kAnyOpcode : static_cast<std::uint16_t>(opcode & 0xFF);
    return AddFault(slot);
}

bool Control::FaultInSheet(int n, const Fault& fault, int permille) {
    simcore::FaultSlot slot = SlotFor(fault);
    slot.when = simcore::FaultWhen::InSheet;
    slot.permille = static_cast<std::uint32_t>(std::clamp(permille, 0, 1000));
    const std::uint32_t fed = Query(0u, [](simcore::DeviceState& s) { return s.sheetsFed; });
    // The slot holds an absolute sheet number: with 4 sheets fed and n = 2, the fault is set for
    // sheet 6.
    slot.sheet = fed + static_cast<std::uint32_t>(std::max(1, n));
    return AddFault(slot);
}

void Control::ClearFaults() {
    // Zeroing frees the slots only as long as FaultWhen::Free has the value 0, since AddFault
    // looks for exactly that.
    Change([](simcore::DeviceState& s) { std::memset(s.faults, 0, sizeof s.faults); });
}

void Control::Unplug() {
    Change([](simcore::DeviceState& s) { s.unplugged = 1; });
}

void Control::PlugIn() {
    Change([](simcore::DeviceState& s) { s.unplugged = 0; });
}

bool Control::IsPlugged() {
    return Query(false, [](simcore::DeviceState& s) { return s.unplugged == 0; });
}

void Control::SetSensorOffset(std::int32_t micrometres) {
    Change([&](simcore::DeviceState& s) {
        // Stored big-endian in the first four bytes of service page 0. A negative offset goes in
        // as two's complement: -500 becomes FF FF FE 0C.
        simcore::PutBE32(s.service[0], 0, static_cast<std::uint32_t>(micrometres));
    });
}

void Control::SetHardwareError(std::uint32_t number) {
    Change([&](simcore::DeviceState& s) { s.hardwareError = number; });
}

void Control::SetMaxTransfer(std::uint32_t bytes) {
    Change([&](simcore::DeviceState& s) { s.maxTransfer = bytes; });
}

std::uint32_t Control::MaxTransfer() {
    return Query(0u, [](simcore::DeviceState& s) { return s.maxTransfer; });
}

void Control::SetLightCurves(const std::vector<std::uint8_t>& block) {
    Change([&](simcore::DeviceState& s) {
        // A block longer than the device memory is cut to fit. The first four bytes replace the FF
        // stamp with which PowerOn marks that no curves are held.
        std::memcpy(s.lightCurve, block.data(),
                    std::min<std::size_t>(block.size(), sizeof s.lightCurve));
    });
}

std::vector<std::uint8_t> Control::ServicePage(int page) {
    return Query(std::vector<std::uint8_t>{}, [&](simcore::DeviceState& s) {
        // Any page number other than 1 gives page 0, so the index can't leave the array.
        const auto& p = s.service[page == 1 ? 1 : 0];
        return std::vector<std::uint8_t>(std::begin(p), std::end(p));
    });
}

std::vector<std::uint8_t> Control::AdjustData() {
    return Query(std::vector<std::uint8_t>{}, [](simcore::DeviceState& s) {
        return std::vector<std::uint8_t>(std::begin(s.adjust), std::end(s.adjust));
    });
}

SheetSpec ImageSheet(const std::wstring& front, const std::wstring& back, int dpi,
                     double skewDegrees) {
    const auto face = [&](const std::wstring& path) {
        if (path.empty()) return FaceSpec{};
        // The first call only measures. The length of -1 makes the count include the final null,
        // so "a.png" gives 6, and the resize after the conversion trims it to 5.
        const int n =
            ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
        if (n > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), n, nullptr, nullptr);
        utf8.resize(std::strlen(utf8.c_str()));
        // A path that does not fit the record is replaced by one that names no file: the sheet is
        // then refused as unreadable instead of naming another file.
        return simcore::FileFace(utf8.size() < simcore::kPathBytes ? utf8 : std::string("?"), dpi);
    };
    return simcore::MakeSheet(face(front), face(back), 0, 0, skewDegrees);
}

std::vector<SheetSpec> SampleSheets(double skewDegrees) {
    using simcore::SampleFace;
    using simcore::SampleId;
    std::vector<SheetSpec> sheets;
    for (SampleId front :
         {SampleId::Letter, SampleId::ColourForm, SampleId::Receipt, SampleId::PunchedSheet}) {
        // Each sample gets the blank back as a real sample face, not as an empty one.
        sheets.push_back(simcore::MakeSheet(SampleFace(front), SampleFace(SampleId::BlankBack), 0,
                                            0, skewDegrees));
    }
    return sheets;
}

bool LoadSampleSheets() { return Control::LoadSheets(SampleSheets()); }

}  // namespace sim
