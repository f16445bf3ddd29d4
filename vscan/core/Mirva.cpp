#include "Mirva.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <thread>

#include "Dumps.h"
#include "Host.h"
#include "ImageSteps.h"
#include "Trace.h"
#include "common/Format.h"
#include "Results.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {

/// The paper length is asked for this often, this far apart, while the device does not know it.
constexpr int kPaperLengthReads = 11;
constexpr auto kPaperLengthWait = std::chrono::milliseconds(500);
/// The length the device answers while the sheet's end has not passed.
constexpr std::uint32_t kDeviceLengthUnknown = 0xFFFFFFFF;
/// The length the stages take for a sheet whose length is not known.
constexpr std::int32_t kLengthNotKnown = 0x7FFFFFFF;

}  // namespace

CVlmVSMirva::~CVlmVSMirva() { StopScanThreads(); }

std::uint32_t CVlmVSMirva::GeneralSwitch(const char* name, std::uint32_t fallback) const {
    return GetHost().ReadSwitch(Key::General, name, fallback);
}

bool CVlmVSMirva::SetSenseData(const std::uint8_t* bytes, std::uint32_t length) {
    if (!CVlmVSBase::SetSenseData(bytes, length)) return false;
    CVlmRequestSenseData sense;
    sense.Copy(bytes, length);
    if (sense.IsErrorCondition()) m_ScannerErrorSeen = true;
    return true;
}

int CVlmVSMirva::GetWindowWidthPixels(int pair, int side) const {
    // The collected line is narrower than the raw one by the sensor arrangement.
    const int raw = CVlmSetting::GetWindowWidthPixels(pair, side);
    if (raw == 0) return 0;
    return std::max(0, raw - SensorMargin(Window(pair, side).GetField(W::XAxisResolution)));
}

int CVlmVSMirva::GetMaxWidthAt(int index, int ignored, int resolution) const {
    const int raw = CVlmSetting::GetMaxWidthAt(index, ignored, resolution);
    return raw == 0 ? 0 : std::max(0, raw - SensorMargin(resolution));
}

int CVlmVSMirva::OnDefineAddon(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                               std::uint32_t) {
    m_Addon[DRIVER].CopyBuffer(page);
    if (!ChangeAddon(page)) return -1;
    m_Addon[SCANNER].CopyBuffer(page);
    return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
}

int CVlmVSMirva::OnSetWindow(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    if (IsPlaten()) {
        if (const int r = PrepareFlatbed(); r != 0) return r;
    }
    return CVlmVSDessa::OnSetWindow(cdb, data, length);
}

int CVlmVSMirva::PrepareFlatbed() {
    if (m_FlatbedReady) return 0;
    const bool oldFirmware = m_Inquiry[SCANNER].GetSize() <= 32 ||
                             static_cast<std::int8_t>(m_Inquiry[SCANNER].At(32)) < 0x32;
    if (IsSimulationMode() != 0 || oldFirmware) {
        m_FlatbedReady = true;
        return 0;
    }
    using I = CVlmInquiryExData;
    for (int attempt = 0; attempt < 20; ++attempt) {
        CVlmReadCDB read;
        read.MakeReadCDB(0x8B, 0);
        read.SetField(CVlmReadCDB::TransferLength, 1);
        std::uint8_t state = 0;
        if (const int r = ExecDeviceRead(read.GetBuffer(), &state, 1); r != 0) return r;
        if (!ReadInquiryEx()) return -1;
        const CVlmInquiryExData& page = m_InquiryEx[SCANNER];
        const bool full = page.GetSize() >= 45;
        const std::int64_t width = full ? page.GetField(I::Field40) : page.m_values[2];
        const std::int64_t length = full ? page.GetField(I::Field44) : page.m_values[3];
        if (width != 0 && length != 0) {
            m_FlatbedReady = true;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 0;  // never ready: the scan is tried anyway
}

bool CVlmVSMirva::DuplexAreaChangeWindowData() {
    if (!NeedsDuplexAreaChange()) return true;
    Trace("CVlmVSMirva::DuplexAreaChangeWindowData start");
    W& front = m_WindowData[SCANNER][FRONT];
    W& back = m_WindowData[SCANNER][BACK];
    // The back side is seen mirrored: its window, measured from the front's left edge.
    const std::uint32_t a = front.GetField(W::XAxisUpperLeft), b = front.GetField(W::WindowWidth);
    const std::uint32_t c = back.GetField(W::XAxisUpperLeft), e = back.GetField(W::WindowWidth);
    const std::uint32_t maxWidth = static_cast<std::uint32_t>(GetMaxWidthUnits(SCANNER));
    std::uint32_t f = maxWidth - c - e;
    const std::uint32_t d = maxWidth - c;
    if (f >= a) f = a;
    const std::uint32_t width = std::max(d, a + b) - f;
    Trace(
        "CVlmVSMirva::DuplexAreaChangeWindowData old ULX = %d, new ULX = %d, old Width = %d, "
        "new Width = %d",
        static_cast<int>(a), static_cast<int>(f), static_cast<int>(b), static_cast<int>(width));
    for (W* window : {&front, &back}) {
        if (!window->SetField(W::XAxisUpperLeft, f) || !window->SetField(W::WindowWidth, width))
            return false;
    }
    return true;
}

int CVlmVSMirva::OnRead(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmReadCDB read;
    if (!read.Copy(cdb, 10)) {
        Trace("CVlmVSMirva::OnRead readCdb.Copy(lpCDB,readCdb.GetCDBLen()) failed");
        return kNotHandled;
    }
    if (read.GetField(CVlmReadCDB::DataTypeCode) == kReadResults &&
        read.GetField(CVlmReadCDB::DataTypeQualifier) == 101) {
        return OnReadPaperSizeResult(cdb, data, length);
    }
    return CVlmVS::OnRead(cdb, data, length);
}

int CVlmVSMirva::OnReadSlantResult(const std::uint8_t*, std::uint8_t* data, std::uint32_t length) {
    auto* reader = dynamic_cast<CVlmMirvaDriverProcess*>(m_reader.get());
    return reader == nullptr ? -1 : reader->ReadSlantResult(data, length);
}

int CVlmVSMirva::OnReadPaperSizeResult(const std::uint8_t*, std::uint8_t* data,
                                       std::uint32_t length) {
    auto* reader = dynamic_cast<CVlmMirvaDriverProcess*>(m_reader.get());
    return reader == nullptr ? -1 : reader->ReadPaperSizeResult(data, length);
}

int CVlmVSMirva::OnReadPanel(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    {
        std::lock_guard lock(m_PanelLock);
        const bool latched = std::any_of(m_PanelState.begin(), m_PanelState.end(),
                                         [](std::uint8_t b) { return b != 0; });
        if (m_bReading || latched) {
            const std::uint32_t n = length > 8 ? 8 : length;
            std::memcpy(data, m_PanelState.data(), n);
            m_PanelState.fill(0);
            return 0;
        }
    }
    return ExecDeviceRead(cdb, data, length);
}

bool CVlmVSMirva::ReadInquiryEx() {
    CVlmInquiryExData& page = m_InquiryEx[SCANNER];
    page.m_values[0] = 1200;
    page.m_values[1] = 1200;
    page.m_values[2] = 10208;
    page.m_values[3] = 14028;
    const bool newFirmware = m_Inquiry[SCANNER].GetSize() > 32 &&
                             static_cast<std::int8_t>(m_Inquiry[SCANNER].At(32)) >= 0x32;
    const std::uint8_t length = IsSimulationMode() == 0 && newFirmware ? 48 : 40;
    CVlmInquiryCDB cdb;
    cdb.MakeCDBEx(length);
    page.SetSize(length);
    if (ExecDeviceRead(cdb.GetBuffer(), page.GetBuffer(), length) == 0)
        m_InquiryEx[DRIVER].CopyWithValues(page);
    return !m_InquiryEx[DRIVER].Empty();
}

bool CVlmVSMirva::ChangeSetWindow(CVlmWindowData& w) {
    const CVlmDefineScanModeData& addon = m_Addon[DRIVER];
    const int divisor = GetMeasurementDivisor();
    const CVlmInquiryExData& page = m_InquiryEx[SCANNER];
    // Without a divisor or a basic resolution nothing can be converted: refuse the window.
    if (divisor == 0 || page.GetSize() < 24 ||
        page.GetField(CVlmInquiryExData::Basic_X_Resolution) == 0)
        return false;
    const bool colourDecision =
        addon.Get(P::DetectColorOrGray) == 1 || addon.Get(P::RemoveBackPage) == 1;
    if (colourDecision &&
        !(w.SetField(W::ImageComposition, W::kColour) && w.SetField(W::BitsPerPixel, 8)))
        return false;
    if (!w.SetField(W::RGBFormat, 1)) return false;
    if (!w.SetField(W::XAxisResolution, w.GetField(W::XAxisResolution) > 300 ? 600 : 300))
        return false;
    if (w.GetField(W::YAxisResolution) < 200 && !w.SetField(W::YAxisResolution, 200)) return false;
    int moire = 0;
    if (addon.Get(P::HighQtyReduceMoire) == 1)
        moire = 600;
    else if (addon.Get(P::HighSpdReduceMoire) == 1)
        moire = 300;
    if (moire != 0 &&
        !(w.SetField(W::XAxisResolution, moire) && w.SetField(W::YAxisResolution, moire)))
        return false;
    if (addon.Get(P::DetectColorOrGray) == 1 && w.GetField(W::YAxisResolution) < 300 &&
        !w.SetField(W::YAxisResolution, 300)) {
        return false;
    }
    const int composition = w.GetField(W::ImageComposition) == W::kColour ? W::kColour : W::kGrey;
    const int bits = GeneralSwitch("Is12BitTransfer", 0) != 0 ? 12 : 8;
    if (!w.SetField(W::ImageComposition, composition) || !w.SetField(W::BitsPerPixel, bits))
        return false;
    const std::int64_t maxWidth =
        std::int64_t{static_cast<std::uint32_t>(page.GetField(CVlmInquiryExData::WindowWidth))} *
        divisor / page.GetField(CVlmInquiryExData::Basic_X_Resolution);
    return w.SetField(W::WindowWidth, maxWidth) && w.SetField(W::XAxisUpperLeft, 0);
}

bool CVlmVSMirva::ChangeReadControlData(CVlmDefineScanModeData& page) {
    if (page.GetSize() < 8) return false;
    return page.SetField(P::BothScanMode, 1);
}

bool CVlmVSMirva::ChangeFilterControlData(CVlmDefineScanModeData& page) {
    if (!page.SetField(P::EdgeEmphasisIntensity, 0) || !page.SetField(P::AEIntensity, 0))
        return false;
    const bool both = SelectsBothSides(DRIVER);
    if (page.Get(P::FrontDropOutColor) == 4 || page.Get(P::FrontEmphasisColor) == 4 ||
        (both && (page.Get(P::BackDropOutColor) == 4 || page.Get(P::BackEmphasisColor) == 4))) {
        if (!page.ClearColorProcessing()) return false;
    }
    for (int side = 0; side < SideCount(); ++side) {
        const W& w = m_WindowData[SCANNER][side];
        if (w.GetSize() < W::kBasicSize) continue;
        const int bits =
            w.GetField(W::BitsPerPixel) * (w.GetField(W::ImageComposition) == W::kColour ? 3 : 1);
        if (bits != 24) continue;
        if (!page.ClearColorProcessing() || !page.SetField(P::FrontExtraBit6, 0) ||
            !page.SetField(P::BackExtraBit6, 0))
            return false;
    }
    return true;
}

bool CVlmVSMirva::ChangeAddon(CVlmDefineScanModeData& page) {
    for (P::Field f : {P::ReSampling, P::DeskewDetect, P::DetectColorOrGray, P::HighSpdReduceMoire,
                       P::HighQtyReduceMoire, P::RemoveBackPage, P::DetectColorOrGray1,
                       P::DetectColorOrGray2, P::RemoveBackPageSetting}) {
        if (!page.SetField(f, 0)) return false;
    }
    return true;
}

std::unique_ptr<CVlmImageRaster> CVlmVSMirva::CreateImageRasterObject() {
    const W& w = m_WindowData[SCANNER][FRONT];
    const int divisor = GetMeasurementDivisor();
    if (w.GetSize() < W::kBasicSize || divisor == 0) return nullptr;
    const int bits = w.GetField(W::BitsPerPixel);
    int pixels =
        static_cast<int>(std::int64_t{static_cast<std::uint32_t>(w.GetField(W::WindowWidth))} *
                         w.GetField(W::XAxisResolution) / divisor);
    int line = (pixels * bits + 15) / 16 * 2;
    const std::uint32_t maxTransfer = m_driver.dwMaxTransferLength;
    if (line == 0 || static_cast<std::uint32_t>(line) > maxTransfer) return nullptr;
    if (SelectsBothSides(DRIVER)) {
        pixels *= 2;
        line = (pixels * bits + 15) / 16 * 2;
    }
    const int spp = w.GetField(W::ImageComposition) == W::kColour ? 3 : 1;
    int height = static_cast<int>(maxTransfer / (static_cast<std::uint32_t>(line) * spp));
    if (m_ReadControl[SCANNER].Get(P::AUTO_SIZE) == 1 ||
        m_Addon[DRIVER].Get(P::DeskewDetect) == 1) {
        int tenMillimetres = w.GetField(W::YAxisResolution) * 100 / 254;
        tenMillimetres += tenMillimetres & 1;
        height = std::max(height, tenMillimetres);
    }
    if (height % 2 != 0) {
        Trace("Height needs a additional line for 4byte transfer.");
        --height;
    }
    if (height == 0) {
        Trace("Height needs at least two lines.");
        height = 2;
    }
    ImageInfo info{pixels,
                   height,
                   line,
                   bits,
                   spp,
                   Order::Line,
                   w.GetField(W::XAxisResolution),
                   w.GetField(W::YAxisResolution)};
    // The description holds no bytes yet: its address and size are those of nothing.
    Trace(
        "%s : Width=%d, Height=%d, Sync=%d, Bps=%d, Spp=%d, XRes=%d, YRes=%d, Order=%d, "
        "Image=%08Xh, Size=%d",
        "CreateImageRasterObject", info.width, info.height, info.sync, info.bps, info.spp,
        info.xres, info.yres, 1, 0u, 0);
    // The device's reads fill the block; what a short read leaves is cut off with its line.
    auto raster = std::make_unique<CVlmImageRaster>();
    if (!raster->CreateImageEx(info, CVlmImageRaster::Fill::Overwritten)) {
        Trace("CreateImageEx failed");
        return nullptr;
    }
    Trace("CreateImageSize = %d", static_cast<int>(raster->GetSize()));
    return raster;
}

int CVlmVSMirva::PushDetectResults() {
    using Step = int (CVlmVSMirva::*)();
    for (Step step : {static_cast<Step>(&CVlmVSMirva::PushAutoSizeResult),
                      static_cast<Step>(&CVlmVSMirva::PushMarginResult),
                      &CVlmVSMirva::PushDetectColorOrGray, &CVlmVSMirva::PushPaperSize,
                      &CVlmVSMirva::PushDetectSlant, &CVlmVSMirva::ReadPanelKeys}) {
        if (const int r = (this->*step)(); r != 0) return r;
    }
    return 0;
}

int CVlmVSMirva::PushDetectColorOrGray() {
    if (m_Addon[DRIVER].Get(P::DetectColorOrGray) != 1) return 0;
    static const ResultTraces kTraces{
        "CVlmVSMirva::PushDetectColorOrGray readData==NULL",
        "CVlmVSMirva::PushDetectColorOrGray readData->SetSize(8) failed",
        "CVlmVSMirva::PushDetectColorOrGray msg==NULL",
        "CVlmVSMirva::PushDetectColorOrGray m_qScanImage.Push((CVlmMsg *)msg) failed"};
    auto data = NewResult(8, kTraces);
    if (!data) return kNotHandled;
    return PushResult(VLM_DETECT_COLOR_OR_GRAY_RESULT, std::move(data), kTraces);
}

int CVlmVSMirva::PushDetectSlant() {
    if (m_Addon[DRIVER].Get(P::DeskewDetect) == 0) return 0;
    static const ResultTraces kTraces{
        "CVlmVSMirva::PushDetectSlant readData==NULL",
        "CVlmVSMirva::PushDetectSlant readData->SetSize(40) failed",
        "CVlmVSMirva::PushDetectSlant msg==NULL",
        "CVlmVSMirva::PushDetectSlant m_qScanImage.Push((CVlmMsg *)msg) failed"};
    auto data = NewResult(40, kTraces);
    if (!data) return kNotHandled;
    return PushResult(VLM_DETECT_SLANT_RESULT, std::move(data), kTraces);
}

int CVlmVSMirva::PushPaperSize() {
    Trace("CVlmVSPalvi::PushPaperSize() start");
    if (m_Addon[DRIVER].Get(P::DeskewDetect) == 0 &&
        m_ReadControl[SCANNER].Get(P::AUTO_SIZE) == 0) {
        Trace("!IsDeskewDetect(DRIVER) && !IsAutoSize(SCANNER)");
        return 0;
    }
    static const ResultTraces kTraces{
        "CVlmVSMirva::PushPaperSize readData==NULL",
        "CVlmVSMirva::PushPaperSize readData->SetSize(readCDB.GetTransferLength()) failed",
        "CVlmVSMirva::PushPaperSize msg==NULL",
        "CVlmVSMirva::PushPaperSize m_qScanImage.Push((CVlmMsg *)msg) failed"};
    CVlmReadCDB read;
    read.MakeReadCDB(kReadResults, kResultPaperSize);
    auto data = NewResult(read.GetTransferLength(), kTraces);
    if (!data) return kNotHandled;
    Trace("get paper length start");
    for (int attempt = 0; attempt < kPaperLengthReads; ++attempt) {
        const int r = ExecDeviceRead(read.GetBuffer(), data->GetBuffer(), 16);
        if (r == 0 && static_cast<std::uint32_t>(data->GetField(CVlmReadData::Length)) !=
                          kDeviceLengthUnknown)
            break;
        // Not known (yet, or the read failed): the stages still get a record, as for an unknown
        // length.
        data->SetField(CVlmReadData::Length, kLengthNotKnown);
        if (attempt + 1 < kPaperLengthReads) std::this_thread::sleep_for(kPaperLengthWait);
    }
    Trace("get paper length end");
    if (const int r = PushResult(VLM_PAPER_SIZE_RESULT, std::move(data), kTraces); r != 0) return r;
    Trace("CVlmVSPalvi::PushPaperSize() end");
    return 0;
}

int CVlmVSMirva::ReadPanelKeys() {
    CVlmReadCDB read;
    read.MakeReadCDB(kReadPanel, 0);
    std::uint8_t keys[8] = {};
    if (const int r = ExecDeviceRead(read.GetBuffer(), keys, 8, &m_resultSense); r != 0) return r;
    std::lock_guard lock(m_PanelLock);
    for (int i = 0; i < 8; ++i) m_PanelState[i] |= keys[i];
    return 0;
}

bool CVlmVSMirva::LoadShadingFile(CVlmMirvaFilter& filter, int side, bool white) {
    std::string path;
    std::uint32_t error = 0;
    Host& host = GetHost();
    if (!host.ChooseDataFile(white ? "Select ShadingWhite data" : "Select ShadingBlack data",
                             white ? "ShadingWhiteData.log" : "ShadingBlackData.log", path,
                             error)) {
        host.ShowDialogError(error);
        return true;  // this file is skipped
    }
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        host.ShowDialogError(error);
        return true;
    }
    // The sample count on the first line, then one decimal sample a line.
    char text[101];
    long count = 0;
    std::vector<std::uint16_t> samples;
    if (std::fgets(text, sizeof text, file) != nullptr) count = std::strtol(text, nullptr, 10);
    while (count > 0 && static_cast<long>(samples.size()) < count &&
           std::fgets(text, sizeof text, file) != nullptr) {
        samples.push_back(static_cast<std::uint16_t>(std::strtoul(text, nullptr, 10)));
    }
    std::fclose(file);
    CVlmImageRaster& line = white ? m_ShadingWhite[side] : m_ShadingBlack[side];
    ImageInfo info;
    info.width = static_cast<int>(samples.size());
    info.height = samples.empty() ? 0 : 1;
    info.sync = info.width * 2;
    info.bps = 16;
    info.spp = 1;
    line.Clear();
    if (!samples.empty() && line.CreateImageEx(info))
        std::memcpy(line.GetBuffer(), samples.data(), samples.size() * 2);
    return filter.SetShadingFile(line, side, white);
}

std::unique_ptr<CVlmFilter> CVlmVSMirva::CreateFilterObject() {
    std::unique_ptr<CVlmMirvaFilter> filter =
        IsResampling() ? std::make_unique<CVlmMirvaFilterForResampling>(*this)
                       : std::make_unique<CVlmMirvaFilter>(*this);
    for (int side = 0; side < SideCount(); ++side) {
        if (m_ShadingBlack[side].Empty() || m_ShadingWhite[side].Empty()) {
            if (GeneralSwitch("ShadingFromFile", 0) != 0 &&
                (!LoadShadingFile(*filter, side, false) || !LoadShadingFile(*filter, side, true)))
                return nullptr;
            continue;
        }
        CVlmImageRaster black, white;
        black.CopyFrom(m_ShadingBlack[side]);
        white.CopyFrom(m_ShadingWhite[side]);
        const bool debug = GeneralSwitch("ShadingDebug", 0) != 0;
        // The lines before and after the light curve, as text files, while the switch asks.
        auto write = [&](int stage) {
            if (!debug) return;
            const char* sideName = side == FRONT ? "F" : "B";
            char name[32];
            qx::FormatInto(name, "ShadingB_%s%d.log", sideName, stage);
            WriteSampleLog(name, SamplesOf(black));
            qx::FormatInto(name, "ShadingW_%s%d.log", sideName, stage);
            WriteSampleLog(name, SamplesOf(white));
        };
        write(1);
        const int drop = m_FilterControl[SCANNER].GetDropOutColor(side);
        const int emphasis = m_FilterControl[SCANNER].GetEmphasisColor(side);
        const bool adjusted =
            m_lightCurves && m_lightCurves->Adjust(black, white, side, drop, emphasis);
        Trace("LightCurve.AdjustData %s. side=%d  drop=%d   empha=%d",
              adjusted ? "Succeeded" : "Failed", side, drop, emphasis);
        for (const auto* line : {&black, &white}) {
            const ImageInfo& i = line->Info();
            Trace(line == &black ? "iBlack lWidth=%d lHeight=%d lBps=%d lSpp=%d"
                                 : "iWhite lWidth=%d lHeight=%d lBps=%d lSpp=%d",
                  i.width, i.height, i.bps, i.spp);
        }
        write(2);
        if (!filter->SetShadingData(black, white, side)) return nullptr;
    }
    return filter;
}

std::unique_ptr<CVlmFilter> CVlmVSMirva::CreateReaderFilterObject() {
    return std::make_unique<CVlmMirvaFilter>(*this);
}

void CVlmVSMirva::PrepareResamplingWindows() {
    const CVlmDefineScanModeData& addon = m_Addon[DRIVER];
    // The page is kept in the driver's window for re-sampling: in colour when the host decides
    // colour later, at the moire resolution when moire is reduced.
    if (addon.Get(P::DetectColorOrGray) == 1 || addon.Get(P::RemoveBackPage) == 1) {
        for (auto& w : m_WindowData[DRIVER]) {
            if (!w.Empty() && w.SetField(W::ImageComposition, W::kColour))
                w.SetField(W::BitsPerPixel, 8);
        }
    }
    int moire = 0;
    if (addon.Get(P::HighQtyReduceMoire) == 1)
        moire = 600;
    else if (addon.Get(P::HighSpdReduceMoire) == 1)
        moire = 300;
    if (moire != 0) {
        for (auto& w : m_WindowData[DRIVER]) {
            if (!w.Empty()) {
                w.SetField(W::XAxisResolution, moire);
                w.SetField(W::YAxisResolution, moire);
            }
        }
    }
}

int CVlmVSMirva::PrepareScanSettings() {
    Trace("CVlmVSMirva::PrepareScanSettings start");
    if (const int r = CheckScanSettings(); r != 0) return r;
    for (int side = 0; side < SideCount(); ++side) {
        CVlmWindowData window;
        window.CopyBuffer(m_WindowData[DRIVER][side]);
        if (window.Empty() || window.GetField(W::CompressionType) != 0 ||
            !ChangeSetWindow(window)) {
            Trace("CVlmVSMirva::PrepareScanSettings ChangeSetWindow(tmpSetWindow) failed");
            return kNotHandled;
        }
        if (IsResampling()) PrepareResamplingWindows();
        if (!m_WindowData[SCANNER][side].Empty() && window.SameBytes(m_WindowData[SCANNER][side])) {
            Trace("Avairable SetWindow has already been set.");
            continue;
        }
        const CVlmSetWindowCDB cdb;
        if (const int r = ExecDeviceWrite(cdb.GetBuffer(), window.GetBuffer(),
                                          static_cast<std::uint32_t>(window.GetSize()));
            r != 0)
            return r;
        m_WindowData[SCANNER][side].CopyBuffer(window);
    }
    Trace("CVlmVSMirva::PrepareScanSettings 0");
    if (SelectsBothSides(DRIVER) && !DuplexAreaChangeWindowData()) {
        Trace("CVlmVSMirva::PrepareScanSettings DuplexAreaChangeWindowData() failed");
        return kNotHandled;
    }
    Trace("CVlmVSMirva::PrepareScanSettings 1");
    CVlmDefineScanModeData filter;
    filter.CopyBuffer(m_FilterControl[DRIVER]);
    ChangeFilterControlData(filter);
    if (!filter.Empty() && !filter.SameBytes(m_FilterControl[SCANNER])) {
        const CVlmDefineScanModeCDB cdb;
        if (const int r = ExecDeviceWrite(cdb.GetBuffer(), filter.GetBuffer(),
                                          static_cast<std::uint32_t>(filter.GetSize()));
            r != 0)
            return r;
        m_FilterControl[SCANNER].CopyBuffer(filter);
    }
    m_ReadControl[RESAMPLING].CopyBuffer(m_ReadControl[DRIVER]);
    m_FilterControl[RESAMPLING].CopyBuffer(m_FilterControl[DRIVER]);
    m_Addon[RESAMPLING].CopyBuffer(m_Addon[DRIVER]);
    Trace("CVlmVSMirva::PrepareScanSettings end");
    return 0;
}

int CVlmVSMirva::PrepareReaderProcess() {
    if (m_ScannerErrorSeen) {
        const CVlmObjectPositionCDB clearPath(4);
        if (const int r = ExecDeviceNone(clearPath.GetBuffer(), 10); r != 0) return r;
        m_ScannerErrorSeen = false;
    }
    if (const int r = LoadLightCurveData(); r != 0) return r;
    if (const int r = AdjustImageSensor(); r != 0) return r;
    auto filter = CreateReaderFilterObject();
    if (!filter) return kInternalError;
    m_reader =
        std::make_unique<CVlmMirvaDriverProcess>(*this, m_RequestSense[kSenseDriver], &m_qDriver,
                                                 std::move(filter), [this](int e) { Notify(e); });
    return 0;
}

namespace {

/// `base` followed by the maker's folder and the library's file title (a copy of the library under
/// another name keeps a cache of its own), created with every folder above it; empty when the base
/// or the title is unknown, or when `mustExist` and the folders cannot be made.
std::string CacheFolderUnder(const std::string& base, bool mustExist) {
    const std::string title = GetHost().ModuleTitle();
    if (base.empty() || title.empty()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(base) / "Velmo Electronics" / title;
    std::filesystem::create_directories(folder, error);
    if (mustExist && (error || !std::filesystem::is_directory(folder, error))) return {};
    return folder.string();
}

}  // namespace

std::string CVlmVSMirva::LightCurveCachePath(std::uint32_t stamp) {
    if (m_cacheFolder.empty()) {
        m_cacheFolder = CacheFolderUnder(GetHost().AppDataFolder(), true);
        // Without the user's folder the cache lives beside the installed program. A folder there
        // that cannot be made is no error: the file is not written, and the next scan tries again.
        if (m_cacheFolder.empty())
            m_cacheFolder = CacheFolderUnder(GetHost().ProgramFilesFolder(), false);
        if (m_cacheFolder.empty()) return {};
    }
    char name[32];
    std::snprintf(name, sizeof name, "VlmMrvDkt%08X.dat", stamp);
    return (std::filesystem::path(m_cacheFolder) / name).string();
}

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    bytes.resize(limit);
    bytes.resize(std::fread(bytes.data(), 1, limit, file));
    std::fclose(file);
    return bytes;
}

}  // namespace

int CVlmVSMirva::LoadLightCurveData() {
    m_lightCurves.reset();
    CVlmGetMemoryCDB cdb;
    if (!cdb.SetAddress(kLightCurveAddress) || !cdb.SetTransferLength(4)) {
        Trace(
            "CVlmVSMirva::LoadLightCurveData !cdb.SetAddress(dwLightCurveTimeStampAddress) || "
            "!cdb.SetTransferLength(4)");
        return kNotHandled;
    }
    std::uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (const int r = ExecDeviceRead(cdb.GetBuffer(), bytes, 4); r != 0) return r;
    const std::uint32_t stamp =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    if (stamp == kNoLightCurves) return 0;
    m_LightCurveStamp = static_cast<std::int32_t>(stamp);
    const std::string path = LightCurveCachePath(stamp);
    if (path.empty()) return kInternalError;
    // A file shorter than the block was cut off while it was written: it counts as missing.
    std::vector<std::uint8_t> file = ReadFile(path, kLightCurveBlockSize);
    if (file.size() < kLightCurveBlockSize || CLightCurveAdjustData::Check(file, stamp) != 0) {
        if (const int r = DownloadLightCurves(path); r != 0) return r;
        file = ReadFile(path, kLightCurveBlockSize);
    }
    // A cache that cannot be written is no error: the next scan tries again.
    if (file.size() < kLightCurveBlockSize) return 0;
    auto curves = std::make_unique<CLightCurveAdjustData>();
    if (!curves->Load(file)) {
        // Curves that do not fit their data cannot correct the shading; the file is not kept, so
        // that the next scan reads the block again.
        Trace("CLightCurveAdjustData load failed");
        std::remove(path.c_str());
        std::lock_guard lock(m_senseLock);
        m_RequestSense[kSenseDriver].SetUnKnownError();
        return kCheckCondition;
    }
    m_lightCurves = std::move(curves);
    return 0;
}

int CVlmVSMirva::DownloadLightCurves(const std::string& path) {
    std::vector<std::uint8_t> block(kLightCurveBlockSize);
    // In pieces the driver's transfers can carry.
    const std::uint32_t piece =
        std::max<std::uint32_t>(1, std::min(m_driver.dwMaxTransferLength, kLightCurveBlockSize));
    for (std::uint32_t done = 0; done < kLightCurveBlockSize; done += piece) {
        const std::uint32_t n = std::min(piece, kLightCurveBlockSize - done);
        CVlmGetMemoryCDB read;
        if (!read.SetAddress(kLightCurveAddress + done) || !read.SetTransferLength(n))
            return kNotHandled;
        if (const int r = ExecDeviceRead(read.GetBuffer(), block.data() + done, n); r != 0)
            return r;
    }
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        const bool whole = std::fwrite(block.data(), 1, block.size(), file) == block.size();
        const bool closed = std::fclose(file) == 0;
        // A part-written file must not stay behind.
        if (!whole || !closed) std::remove(path.c_str());
    }
    return 0;
}

}  // namespace vscan
