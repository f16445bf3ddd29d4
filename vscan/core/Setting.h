#pragma once
// Every setting block the driver sent, beside the copies prepared for the device, and the queries
// that convert them. Written by the command handlers before a scan starts; read by the stages.

#include <array>

#include "Blocks.h"

namespace vscan {

/// Index of a copy: as the driver sent it, as sent to the device, and the window set of a
/// re-sampling request (for pages: the copy taken at SCAN).
enum Copy : int { DRIVER = 0, SCANNER = 1, RESAMPLING = 2 };

/// Gamma-table kinds of SEND data type 3, in pair order.
constexpr int kSendKinds[6] = {16, 8, 4, 2, 29, 60};

/// What a window's image is, as GetColorKind tells it.
constexpr int kLineArtKind = 0;
constexpr int kGreyKind = 1;
constexpr int kColourKind = 2;

class CVlmSetting {
public:
    CVlmSetting();
    virtual ~CVlmSetting() = default;

    /// Collected line width of a window in pixels (the model narrows it by its sensor margin).
    virtual int GetWindowWidthPixels(int pair, int side) const;
    virtual int GetMaxWidthAt(int index, int ignored, int resolution) const;

    CVlmWindowData& Window(int pair, int side) { return m_WindowData[pair][side]; }
    const CVlmWindowData& Window(int pair, int side) const { return m_WindowData[pair][side]; }

    int GetMeasurementDivisor() const;
    int GetWindowLengthPixels(int pair, int side) const;
    int GetWindowWidthAt(int side, int pair, int resolution) const;
    int GetUpperLeftXPixels(int side) const;
    int GetWindowOffsetX(int side, int resolution) const;
    int GetWindowOffsetY(int side, int resolution) const;
    int GetMaxWidthUnits(int index) const;
    int GetMaxLengthUnits() const;
    /// kLineArtKind, kGreyKind or kColourKind; kLineArtKind also for a side without a window.
    int GetColorKind(int pair, int side) const;
    int GetSamplesPerPixel(int pair, int side) const {
        return GetColorKind(pair, side) == kColourKind ? 3 : 1;
    }
    // A window's own values; 0 (false) for a side whose window is missing or too short to say.
    int GetXResolution(int pair, int side) const;
    int GetYResolution(int pair, int side) const;
    int GetImageBitsPerPixel(int pair, int side) const;
    bool IsMultiLevel(int pair, int side) const;
    bool IsHalftone(int pair, int side) const;
    /// Sensor offset (front to back) in pixels and in units; signed.
    int GetLengthPixels() const;
    int GetLengthUnits() const;
    std::int32_t SensorOffsetMicrometres() const;
    bool IsDuplexScanSide() const;
    bool IsBackScanSide() const {
        return m_ReadControl[DRIVER].Get(CVlmDefineScanModeData::ScanSide) == 1;
    }
    bool IsPlaten() const { return m_ReadControl[DRIVER].Get(CVlmDefineScanModeData::Platen) == 1; }
    bool IsAutoSize(int index) const {
        return m_ReadControl[index].Get(CVlmDefineScanModeData::AUTO_SIZE) == 1;
    }
    bool IsResampling() const {
        return m_Addon[DRIVER].Get(CVlmDefineScanModeData::ReSampling) == 1;
    }
    bool IsDetectColorOrGray() const {
        return m_Addon[DRIVER].Get(CVlmDefineScanModeData::DetectColorOrGray) == 1;
    }
    bool IsDeskewDetect() const {
        return m_Addon[DRIVER].Get(CVlmDefineScanModeData::DeskewDetect) != 0;
    }
    void GetDetectColorOrGrayLevels(int& level1, int& level2) const {
        level1 = m_Addon[DRIVER].Get(CVlmDefineScanModeData::DetectColorOrGray1);
        level2 = m_Addon[DRIVER].Get(CVlmDefineScanModeData::DetectColorOrGray2);
    }
    int GetRemoveBackPageSetting(int index) const {
        return m_Addon[index].Get(CVlmDefineScanModeData::RemoveBackPageSetting);
    }
    /// 1 for the quality moire reduction, 2 for the fast one, 0 for none; quality wins.
    static int GetReduceMoireMode(const CVlmDefineScanModeData& addon) {
        if (addon.Get(CVlmDefineScanModeData::HighQtyReduceMoire) == 1) return 1;
        if (addon.Get(CVlmDefineScanModeData::HighSpdReduceMoire) == 1) return 2;
        return 0;
    }
    int GetEdgeEmphasis(int index) const {
        return m_FilterControl[index].Get(CVlmDefineScanModeData::EdgeEmphasisIntensity);
    }
    /// The front side's filter mode when `front` is 1, the back side's otherwise.
    int GetFilterMode(int index, int front) const {
        return m_FilterControl[index].Get(front == 1 ? CVlmDefineScanModeData::FrontFilterMode
                                                     : CVlmDefineScanModeData::BackFilterMode);
    }
    int GetPageDropOutColor(int index, int side) const {
        return m_FilterControl[index].GetDropOutColor(side);
    }
    int GetPageEmphasisColor(int index, int side) const {
        return m_FilterControl[index].GetEmphasisColor(side);
    }
    bool NeedsDuplexAreaChange() const;
    bool IsComplexedDuplexImageScanner() const { return m_bComplexedImage; }
    /// Whether page 0x32 [copy] selects both sides.
    bool SelectsBothSides(int copy) const;

    /// Table of SEND kind `kind`, member 0 or 1; null for other kinds.
    CVlmSendData* SendTable(int kind, int member);
    const CVlmSendData* SendTable(int kind, int member) const;

    CVlmWindowData m_WindowData[3][2];
    CVlmModeSelectData m_ModeSelect;
    CVlmInquiryData m_Inquiry[2];
    CVlmInquiryExData m_InquiryEx[2];
    CVlmDefineScanModeData m_ReadControl[3];
    CVlmDefineScanModeData m_FilterControl[3];
    CVlmDefineScanModeData m_Addon[3];
    CVlmReadData m_ReadServiceData;
    CVlmSendData m_SendData[6][2];
    CVlmScanData m_ScanData;
    CVlmImprinterData m_Imprinter[2];  // kept as sent; nothing of this model sends one
    int ResamplingSide = 0;
    int TopMargin = 0;
    bool m_bComplexedImage = false;
};

}  // namespace vscan
