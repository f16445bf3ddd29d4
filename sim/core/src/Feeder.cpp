// The feeder and the page stream. A sheet leaves the feeder at the first image READ of a real
// scan, never earlier. Image data is one byte stream: READs may split it anywhere; the READ that
// runs out delivers what is left with a short-transfer sense (ILI and the residue).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "simcore/Bytes.h"
#include "simcore/Device.h"
#include "simcore/Layouts.h"

namespace simcore {

namespace {

// SCAN's window list for a calibration scan: the lamp off, or lit on the white reference.
constexpr std::uint8_t kDarkScanWindow = 0xFF;
constexpr std::uint8_t kLitScanWindow = 0xFE;
constexpr std::uint8_t kPositionTypeMask = 0x07;  // OBJECT POSITION's type, byte 1
/// Our own diagnostic code: the sheet's picture could not be had.
constexpr std::uint32_t kNoSheetPicture = 0x5A;
/// The longest calibration stream, as the longest page.
constexpr std::int64_t kMaxCalibrationLines = 1 << 20;

bool IsBatch(const DeviceState& s) { return (s.scanModePage[kFeedFlagsAt] & kBatchBit) != 0; }
bool IsAutoSize(const DeviceState& s) { return (s.scanModePage[kFeedFlagsAt] & kAutoSizeBit) != 0; }

/// Four signed 32-bit fields; a value beyond their range (a window far above the sheet) stops at
/// the range's end.
void PutResult(std::uint8_t (&result)[16], std::int64_t a, std::int64_t b, std::int64_t c,
               std::int64_t d) {
    const auto field = [](std::int64_t v) {
        return static_cast<std::uint32_t>(
            static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
    };
    PutBE32(result, 0, field(a));
    PutBE32(result, 4, field(b));
    PutBE32(result, 8, field(c));
    PutBE32(result, 12, field(d));
}

}  // namespace

bool Device::SettingsForScan(RenderSettings& settings, Light light) {
    std::memset(&settings, 0, sizeof settings);
    const ScanState& scan = m_state.scan;
    // In duplex the front window governs both sides; the back window serves a back-only scan.
    const Window& window =
        scan.sides == 2 && m_state.windows[1].present ? m_state.windows[1] : m_state.windows[0];
    if (!window.present) return false;
    const WindowFields w = ReadWindowFields(window.descriptor);
    settings.xResolution = w.xResolution;
    settings.yResolution = w.yResolution;
    settings.unit = m_state.unitDivisor;
    settings.colour = w.composition == kCompositionColour;
    settings.bits = w.bits;
    settings.sides = scan.sides;
    settings.light = light;
    std::memcpy(settings.adjust, m_state.adjust, sizeof settings.adjust);
    // The light factor follows page 0x36 in force, for calibration scans as well.
    for (int side = 0; side < 2; ++side) {
        settings.dropOut[side] = m_state.dropOutPage[kDropOutAt + side];
        settings.emphasis[side] = m_state.dropOutPage[kEmphasisAt + side];
    }
    // A calibration scan reads the same line for as many lines as the window is long; the
    // window's top and the automatic size play no part in it.
    settings.length = w.length;
    if (light != Light::Sheet) return true;
    settings.top = w.top;
    settings.autoSize = IsAutoSize(m_state);
    settings.sensorOffsetUm = static_cast<std::int32_t>(GetBE32(m_state.service[0], 0));
    return true;
}

RenderSettings Device::FrozenSettings() const {
    RenderSettings settings;
    static_assert(sizeof settings == sizeof m_state.scan.settings);
    std::memcpy(&settings, m_state.scan.settings, sizeof settings);
    return settings;
}

Reply Device::Scan(const Command& c) {
    const std::size_t count = std::min<std::size_t>(c.cdb[4], c.dataOut.size());
    const Bytes ids = c.dataOut.first(count);
    ScanState& scan = m_state.scan;
    const auto all = [&](std::uint8_t v) {
        return !ids.empty() &&
               std::all_of(ids.begin(), ids.end(), [v](std::uint8_t id) { return id == v; });
    };
    ScanKind kind = ScanKind::None;
    std::uint8_t sides = 0;
    if (count >= 1 && count <= 2 && (all(kDarkScanWindow) || all(kLitScanWindow))) {
        kind = ids[0] == kDarkScanWindow ? ScanKind::Dark : ScanKind::Lit;  // once per side
        sides = count == 2 ? 3 : 1;
    } else if (count == 1 && ids[0] <= 1) {
        kind = ScanKind::Real;
        sides = ids[0] == 0 ? 1 : 2;
    } else if (count == 2 && ids[0] == 0 && ids[1] == 1) {
        kind = ScanKind::Real;
        sides = 3;
    } else {
        return Fail(sense::kInvalidParameter);
    }
    if (!m_state.windows[0].present && !(sides == 2 && m_state.windows[1].present)) {
        return Fail(sense::kSequence);
    }
    EndScan(true);
    scan.kind = kind;
    scan.sides = sides;
    if (kind != ScanKind::Real) {
        RenderSettings settings;
        SettingsForScan(settings, kind == ScanKind::Dark ? Light::Dark : Light::Lit);
        std::memcpy(scan.settings, &settings, sizeof settings);
    }
    return Good(static_cast<std::uint32_t>(c.dataOut.size()));
}

Reply Device::ObjectPosition(const Command& c) {
    switch (c.cdb[1] & kPositionTypeMask) {
    case 0:  // discharge: the begun sheet leaves, the scan ends
    case 4:  // clear the paper path
        EndScan(true);
        return Good();
    case 1:
    case 2:  // only ask for paper; the sheet moves at the first image READ
        return m_state.feederCount > 0 ? Good() : Fail(sense::kNoPaper);
    default:
        return Fail(sense::kInvalidField);
    }
}

Reply Device::StopBatch(const Command&) {
    m_state.scan.stopAfterSheet = 1;
    return Good();
}

void Device::EndScan(bool ejectSheet) {
    ScanState& scan = m_state.scan;
    if (ejectSheet) scan.pageActive = 0;
    scan.kind = ScanKind::None;
    scan.sides = 0;
    scan.pageActive = 0;
    scan.pageDelivered = 0;
    scan.pagesDone = 0;
    scan.stopAfterSheet = 0;
    scan.position = 0;
    scan.pageBytes = 0;
}

Reply Device::ReadImage(const Command& c) {
    ScanState& scan = m_state.scan;
    if (scan.kind == ScanKind::None) return Fail(sense::kSequence);
    if (scan.kind != ScanKind::Real) return ServeCalibration(c);
    if (!scan.pageActive) {
        if (scan.pagesDone > 0 && !IsBatch(m_state)) return Fail(sense::kSequence);
        if (scan.stopAfterSheet || m_state.feederCount == 0) return Fail(sense::kNoPaper);
        if (m_state.sheetsPerMinute > 0 && m_state.lastSheetMs != 0) {
            const std::uint64_t due = m_state.lastSheetMs + 60000u / m_state.sheetsPerMinute;
            const std::uint64_t now = m_clock.NowMs();
            if (now < due) return Reply{Outcome::Good, 0, static_cast<std::uint32_t>(due - now)};
        }
        const Reply started = StartSheet();
        if (started.outcome != Outcome::Good) return started;
    }
    return ServePage(c);
}

Reply Device::ServeCalibration(const Command& c) {
    ScanState& scan = m_state.scan;
    const RenderSettings settings = FrozenSettings();
    auto page = m_pages.Get(settings, SheetSpec{}, m_sheets, m_sheetError);
    // The stream is as long as the window, as a page's would be; the READ that runs out carries
    // the residue and ends the scan, so that a reader that goes on is told it is out of sequence.
    const std::int64_t lines =
        std::clamp<std::int64_t>(std::int64_t{std::max(0, settings.length)} *
                                     std::max(1, settings.yResolution) / std::max(1, settings.unit),
                                 1, kMaxCalibrationLines);
    const std::uint64_t total = static_cast<std::uint64_t>(lines) * page->Geometry().lineBytes;
    const std::size_t asked = c.dataIn.size();
    const std::uint64_t left = total > scan.position ? total - scan.position : 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(asked, left));
    page->Read(scan.position, c.dataIn.first(n));
    scan.position += n;
    Reply reply = Good(static_cast<std::uint32_t>(n));
    if (n < asked) {
        EndScan(false);
        SetSense({}, true, static_cast<std::uint32_t>(asked - n));
        reply.outcome = Outcome::CheckCondition;
    }
    return reply;
}

Reply Device::StartSheet() {
    ScanState& scan = m_state.scan;
    scan.sheet = m_state.feeder[0];
    std::memmove(m_state.feeder, m_state.feeder + 1, sizeof(SheetSpec) * (kFeederCapacity - 1));
    --m_state.feederCount;
    scan.sheetNumber = ++m_state.sheetsFed;
    m_state.lastSheetMs = std::max<std::uint64_t>(m_clock.NowMs(), 1);
    PutBE32(m_state.service[0], 4, GetBE32(m_state.service[0], 4) + 1);  // total count

    RenderSettings settings;
    if (!SettingsForScan(settings, Light::Sheet)) return Fail(sense::kSequence);
    std::memcpy(scan.settings, &settings, sizeof settings);
    m_sheetError.clear();
    auto page = m_pages.Get(settings, scan.sheet, m_sheets, m_sheetError);
    if (!page) {
        m_state.hardwareError = kNoSheetPicture;
        EndScan(true);
        return Fail(sense::kHardware);
    }
    scan.pageActive = 1;
    scan.pageDelivered = 0;
    scan.position = 0;
    scan.pageBytes = page->Bytes();

    MeasureSheet(settings, page->Geometry());
    return Good();
}

void Device::MeasureSheet(const RenderSettings& settings, const PageGeometry& g) {
    ScanState& scan = m_state.scan;
    const std::int64_t unit = std::max(1, settings.unit);
    const std::int64_t yRes = std::max(1, settings.yResolution);
    const std::int64_t covered = std::int64_t{g.lines} * unit / yRes;
    const std::int32_t delays[2] = {g.delayFront, g.delayBack};
    for (int side = 0; side < 2; ++side) {
        // The sheet's top edge and end, from the first line of the page, cut to what was read.
        const std::int64_t edge = std::int64_t{delays[side]} * unit / yRes - settings.top;
        const std::int64_t first = std::max<std::int64_t>(0, edge);
        const std::int64_t last = std::min<std::int64_t>(edge + g.sheetLength, covered);
        PutResult(scan.sizeResult[side], std::max(0, g.sheetLeft), first, g.sheetWidth,
                  std::max<std::int64_t>(0, last - first));
    }
    scan.backSizeNext = 0;
    const std::int64_t above = std::max<std::int64_t>(0, -std::int64_t{settings.top});
    PutResult(scan.marginResult, 0, above, 0, above);
    PutResult(scan.lengthResult, 0, 0, 0, g.sheetLength);
    scan.lengthKnown = 0;
}

Device::SheetFault Device::FireSheetFault(std::uint64_t from, std::uint64_t to, Reply& reply) {
    ScanState& scan = m_state.scan;
    for (auto& slot : m_state.faults) {
        if (slot.when != FaultWhen::InSheet || slot.sheet != scan.sheetNumber) continue;
        // 1000 is the page's last byte, which a READ still delivers.
        const std::uint64_t at =
            std::min(scan.pageBytes * std::min<std::uint32_t>(slot.permille, 1000) / 1000,
                     scan.pageBytes - (scan.pageBytes > 0 ? 1 : 0));
        if (at < from || at >= std::max(to, from + 1)) continue;
        const FaultSlot fired = slot;
        slot.when = FaultWhen::Free;
        switch (fired.kind) {
        case FaultKind::Sense:
            EndScan(true);  // the sheet stops in the paper path
            reply = Fail({fired.key, fired.asc, fired.ascq});
            return SheetFault::Replied;
        case FaultKind::Unplug:
            m_state.unplugged = 1;
            reply = Reply{Outcome::NoDevice, 0, 0};
            return SheetFault::Replied;
        case FaultKind::LostReply:
            return SheetFault::Lost;  // served as usual; the host never hears of it
        }
    }
    return SheetFault::None;
}

Reply Device::ServePage(const Command& c) {
    ScanState& scan = m_state.scan;
    const std::size_t asked = c.dataIn.size();
    if (scan.pageDelivered) {  // the last READ ended exactly with the page: this one gets nothing
        scan.pageActive = 0;
        scan.pageDelivered = 0;
        scan.pagesDone = static_cast<std::uint8_t>(std::min(scan.pagesDone + 1, 255));
        SetSense({}, true, static_cast<std::uint32_t>(asked));
        return Reply{Outcome::CheckCondition, 0, 0};
    }
    const std::uint64_t n = std::min<std::uint64_t>(asked, scan.pageBytes - scan.position);
    Reply fault;
    const SheetFault fired = FireSheetFault(scan.position, scan.position + n, fault);
    if (fired == SheetFault::Replied) return fault;
    const bool lost = fired == SheetFault::Lost;

    auto page = m_pages.Get(FrozenSettings(), scan.sheet, m_sheets, m_sheetError);
    if (!page) return Fail(sense::kHardware);
    page->Read(scan.position, c.dataIn.first(static_cast<std::size_t>(n)));
    scan.position += n;

    Reply reply = Good(static_cast<std::uint32_t>(n));
    if (scan.position == scan.pageBytes) scan.lengthKnown = 1;  // the sheet has passed the sensor
    if (n < asked) {
        scan.pageActive = 0;
        scan.pagesDone = static_cast<std::uint8_t>(std::min(scan.pagesDone + 1, 255));
        SetSense({}, true, static_cast<std::uint32_t>(asked - n));
        reply.outcome = Outcome::CheckCondition;
    } else if (scan.position == scan.pageBytes) {
        scan.pageDelivered = 1;
    }
    if (lost) reply.outcome = Outcome::LostReply;
    return reply;
}

}  // namespace simcore
