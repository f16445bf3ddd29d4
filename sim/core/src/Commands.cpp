// The commands of the device, one handler each. Image READs and the feeder are in Feeder.cpp.

#include <algorithm>
#include <array>
#include <cstring>

#include "simcore/Bytes.h"
#include "simcore/Device.h"
#include "simcore/Layouts.h"

namespace simcore {

namespace {

constexpr int kBasicResolution = 600;
constexpr int kWidestDots = 5616;  // three sensor segments of 1872 at 600 dpi

constexpr std::uint8_t kStandardInquiry[36] = {0x06, 0x00, 0x02, 0x02, 0x1F, 0x00, 0x00, 0x10, 'V',
                                               'E',  'L',  'M',  'O',  ' ',  ' ',  ' ',  'Q',  'X',
                                               '-',  '4',  '1',  '0',  ' ',  ' ',  ' ',  ' ',  ' ',
                                               ' ',  ' ',  ' ',  ' ',  ' ',  '2',  '.',  '0',  '0'};

/// The capability page 0xF0: basic and largest resolution 600 dpi, smallest 100, the widest window
/// 5616 dots (three sensor segments of 1872 at 600 dpi) and the longest 8400, no options.
std::array<std::uint8_t, 48> CapabilityPage() {
    std::array<std::uint8_t, 48> page{};
    page[0] = 0x06;
    page[1] = kCapabilityPage;
    page[4] = static_cast<std::uint8_t>(page.size() - 5);
    PutBE16(page, 5, kBasicResolution);  // basic X
    PutBE16(page, 7, kBasicResolution);  // basic Y
    page[9] = 0x11;                      // resolution steps
    PutBE16(page, 10, 600);              // largest X
    PutBE16(page, 12, 600);              // largest Y
    PutBE16(page, 14, 100);              // smallest X
    PutBE16(page, 16, 100);              // smallest Y
    PutBE16(page, 18, 300);              // standard
    PutBE32(page, 20, kWidestDots);
    PutBE32(page, 24, 8400);
    PutBE32(page, 34, 128u << 20);  // image memory
    PutBE32(page, 40, 10208);       // flatbed fields: the sheet-fed model reports the defaults
    PutBE32(page, 44, 14028);
    return page;
}

/// Copies `source` into the data-in buffer, zero-filling what the host asked beyond it. Answers
/// the bytes moved: all that was asked.
std::uint32_t Answer(const Command& c, Bytes source) {
    const std::size_t n = std::min(source.size(), c.dataIn.size());
    if (n > 0) std::memcpy(c.dataIn.data(), source.data(), n);
    std::fill(c.dataIn.begin() + static_cast<std::ptrdiff_t>(n), c.dataIn.end(), 0);
    return static_cast<std::uint32_t>(c.dataIn.size());
}

/// The command with its data-in buffer cut to what the command block asks for.
Command Limited(const Command& c, std::size_t asked) {
    Command limited = c;
    limited.dataIn = c.dataIn.first(std::min(asked, c.dataIn.size()));
    return limited;
}

std::uint8_t* ScanModePage(DeviceState& s, std::uint8_t code) {
    switch (code & kPageCodeMask) {
    case kAddOnPage:
        return s.addOnPage;
    case kScanModePage:
        return s.scanModePage;
    case kDropOutPage:
        return s.dropOutPage;
    default:
        return nullptr;
    }
}

}  // namespace

Reply Device::TestUnitReady(const Command&) { return Good(); }

Reply Device::RequestSense(const Command& asked) {
    const Command c = Limited(asked, asked.cdb[4]);
    const std::uint32_t moved = c.direction == Direction::In ? Answer(c, m_state.sense) : 0;
    SetSense({});
    return Good(moved);
}

Reply Device::Inquiry(const Command& asked) {
    const Command c = Limited(asked, asked.cdb[4]);
    const bool vital = (c.cdb[1] & kVitalProductBit) != 0;
    if (!vital) return Good(Answer(c, kStandardInquiry));
    if (c.cdb[2] != kCapabilityPage) return Fail(sense::kInvalidField);
    const auto page = CapabilityPage();
    return Good(Answer(c, page));
}

Reply Device::ModeSelect(const Command& c) {
    if (c.dataOut.size() < 12 || (c.dataOut[kPageCodeAt] & kPageCodeMask) != kUnitsPage)
        return Fail(sense::kInvalidParameter);
    const std::uint16_t divisor = GetBE16(c.dataOut, kUnitsDivisorAt);
    if (divisor == 0) return Fail(sense::kInvalidParameter);
    m_state.unitDivisor = divisor;
    return Good(static_cast<std::uint32_t>(c.dataOut.size()));
}

Reply Device::SetWindow(const Command& c) {
    const Bytes data = c.dataOut;
    if (data.size() < kWindowHeaderBytes) return Fail(sense::kParameterLength);
    const std::size_t length = GetBE16(data, kDescriptorLengthAt);
    if (length < kWindowDescriptorBytes || data.size() < kWindowHeaderBytes + length)
        return Fail(sense::kParameterLength);
    const int widest = kWidestDots * m_state.unitDivisor / kBasicResolution;
    for (std::size_t at = kWindowHeaderBytes; at + length <= data.size(); at += length) {
        const Bytes d = data.subspan(at, kWindowDescriptorBytes);
        const WindowFields f = ReadWindowFields(d);
        // The raw scan takes the whole sensor width, from the left edge, at the sensor's own
        // horizontal resolutions.
        const bool fits =
            f.id < kWindowCount && (f.xResolution == 300 || f.xResolution == 600) &&
            f.yResolution >= 100 && f.yResolution <= 1200 &&
            (f.composition == kCompositionGray || f.composition == kCompositionColour) &&
            (f.bits == 8 || f.bits == 12) && f.left == 0 && f.width == widest;
        if (!fits) return Fail(sense::kInvalidParameter);
        Window& w = m_state.windows[f.id];
        w.present = 1;
        std::memcpy(w.descriptor, d.data(), sizeof w.descriptor);
    }
    return Good(static_cast<std::uint32_t>(data.size()));
}

Reply Device::GetScanMode(const Command& asked) {
    const Command c = Limited(asked, asked.cdb[4]);
    const std::uint8_t* page = ScanModePage(m_state, c.cdb[2]);
    if (!page) return Fail(sense::kInvalidField);
    return Good(Answer(c, Bytes(page, kScanModePageBytes)));
}

Reply Device::DefineScanMode(const Command& c) {
    const Bytes data = c.dataOut;
    if (data.size() < kScanModePageBytes || data.size() > c.cdb[4])
        return Fail(sense::kParameterLength);
    std::uint8_t* page = ScanModePage(m_state, data[kPageCodeAt]);
    if (!page) return Fail(sense::kInvalidParameter);
    std::memcpy(page, data.data(), kScanModePageBytes);
    page[kPageCodeAt] &= kPageCodeMask;  // the renewal bit says when it was sent, not what it holds
    return Good(static_cast<std::uint32_t>(data.size()));
}

Reply Device::SetAdjustData(const Command& c) {
    if (c.dataOut.size() != sizeof m_state.adjust) return Fail(sense::kParameterLength);
    std::memcpy(m_state.adjust, c.dataOut.data(), sizeof m_state.adjust);
    return Good(static_cast<std::uint32_t>(c.dataOut.size()));
}

Reply Device::Read(const Command& asked) {
    const Command c = Limited(asked, GetBE24(asked.cdb, 6));
    const std::uint8_t type = c.cdb[2];
    const std::uint16_t qualifier = GetBE16(c.cdb, 4);
    switch (type) {
    case kImageData:
        return ReadImage(c);
    case kPageResultData:
        return PageResult(c, qualifier);
    case kPanelData: {
        const std::uint32_t moved = Answer(c, m_state.panel);
        m_state.panel[0] = 0;  // a job button shows once
        return Good(moved);
    }
    case kPaperSensorData: {
        const std::uint8_t paper = m_state.feederCount > 0 ? 1 : 0;
        return Good(Answer(c, Bytes(&paper, 1)));
    }
    case kServiceData:
        if (qualifier > 1) return Fail(sense::kInvalidField);
        return Good(Answer(c, m_state.service[qualifier]));
    default:
        return Fail(sense::kInvalidField);
    }
}

Reply Device::PageResult(const Command& c, std::uint16_t qualifier) {
    ScanState& scan = m_state.scan;
    switch (qualifier) {
    case kSizeResult: {
        // The host reads it once per side, front first; a one-sided page holds one value twice.
        const std::uint8_t* size = scan.sizeResult[scan.backSizeNext ? 1 : 0];
        scan.backSizeNext = scan.backSizeNext ? 0 : 1;
        return Good(Answer(c, Bytes(size, 16)));
    }
    case kMarginResult:
        return Good(Answer(c, scan.marginResult));
    case kLengthResult: {
        std::uint8_t length[16];
        std::memcpy(length, scan.lengthResult, sizeof length);
        if (!scan.lengthKnown) PutBE32(length, 12, 0xFFFFFFFF);  // not yet: the sheet is moving
        return Good(Answer(c, length));
    }
    default:
        return Fail(sense::kInvalidField);
    }
}

Reply Device::Send(const Command& c) {
    const std::uint8_t type = c.cdb[2];
    const std::uint16_t qualifier = GetBE16(c.cdb, 4);
    const Bytes data = c.dataOut;
    if (data.size() > GetBE24(c.cdb, 6)) return Fail(sense::kParameterLength);
    switch (type) {
    case kPanelData:
        if (data.size() < 8) return Fail(sense::kParameterLength);
        m_state.panel[1] = data[1];  // keys
        m_state.panel[2] = data[2];  // lamp
        std::memcpy(m_state.panel + 4, data.data() + 4, 4);
        return Good(static_cast<std::uint32_t>(data.size()));
    case kServiceData: {
        if (qualifier > 1) return Fail(sense::kInvalidField);
        if (data.size() < 128) return Fail(sense::kParameterLength);
        std::uint8_t* page = m_state.service[qualifier];
        // Page 0 begins with the sensor offset, a factory value: a SEND carries zeros there.
        const std::size_t from = qualifier == 0 ? 4 : 0;
        std::memcpy(page + from, data.data() + from, 128 - from);
        return Good(static_cast<std::uint32_t>(data.size()));
    }
    default:
        return Fail(sense::kInvalidField);
    }
}

Reply Device::ReadMemory(const Command& asked) {
    const Command c = Limited(asked, GetBE24(asked.cdb, 6));
    const std::uint32_t address = GetBE32(c.cdb, 2);
    if (address < kLightCurveAddress || address - kLightCurveAddress > kLightCurveBytes ||
        c.dataIn.size() > kLightCurveBytes - (address - kLightCurveAddress)) {
        return Fail(sense::kInvalidField);
    }
    return Good(
        Answer(c, Bytes(m_state.lightCurve + (address - kLightCurveAddress), c.dataIn.size())));
}

Reply Device::ReceiveDiagnostic(const Command& asked) {
    const Command c = Limited(asked, GetBE16(asked.cdb, 3));
    std::uint8_t page[8] = {0x80, 0, 0, 4};
    PutBE32(page, 4, m_state.hardwareError);
    return Good(Answer(c, page));
}

}  // namespace simcore
