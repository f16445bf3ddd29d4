#pragma once
// This scanner model beneath the emulation layer: it turns the driver's settings into the raw scan
// that the device can do (full width, 300 or 600 dpi across, grey or colour), answers the model's
// READ types and prepares each scan.

#include <array>
#include <mutex>

#include "VirtualScan.h"

namespace vscan {

class CVlmVSMirva : public CVlmVSDessa {
public:
    CVlmVSMirva() = default;
    ~CVlmVSMirva() override;

    bool SetSenseData(const std::uint8_t* bytes, std::uint32_t length) override;
    int GetWindowWidthPixels(int pair, int side) const override;
    int GetMaxWidthAt(int index, int ignored, int resolution) const override;

protected:
    int OnDefineAddon(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                      std::uint32_t) override;
    int OnSetWindow(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnRead(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    int OnReadSlantResult(const std::uint8_t* cdb, std::uint8_t* data,
                          std::uint32_t length) override;
    int OnReadPaperSizeResult(const std::uint8_t* cdb, std::uint8_t* data,
                              std::uint32_t length) override;
    int OnReadPanel(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) override;
    bool ReadInquiryEx() override;
    std::unique_ptr<CVlmImageRaster> CreateImageRasterObject() override;
    int PushDetectResults() override;
    std::unique_ptr<CVlmFilter> CreateFilterObject() override;
    std::unique_ptr<CVlmFilter> CreateReaderFilterObject() override;
    int PrepareScanSettings() override;
    int PrepareReaderProcess() override;
    bool ChangeSetWindow(CVlmWindowData& window) override;
    bool ChangeReadControlData(CVlmDefineScanModeData& page) override;
    bool ChangeFilterControlData(CVlmDefineScanModeData& page) override;
    bool ChangeAddon(CVlmDefineScanModeData& page) override;

    int PushPaperSize();
    int PushDetectSlant();
    int PushDetectColorOrGray();
    int ReadPanelKeys();
    int LoadLightCurveData();
    int AdjustImageSensor();
    std::uint32_t GeneralSwitch(const char* name, std::uint32_t fallback) const;
    int SideCount() const { return SelectsBothSides(DRIVER) ? 2 : 1; }

    CVlmImageRaster m_ShadingBlack[2];
    CVlmImageRaster m_ShadingWhite[2];
    std::int32_t m_LightCurveStamp = -1;
    std::mutex m_PanelLock;
    std::array<std::uint8_t, 8> m_PanelState{};
    std::atomic<bool> m_ScannerErrorSeen{false};
};

}  // namespace vscan
