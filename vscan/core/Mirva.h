#pragma once
// This scanner model beneath the emulation layer: it turns the driver's settings into the raw scan
// that the device can do (full width, 300 or 600 dpi across, grey or colour), answers the model's
// READ types and prepares each scan.

#include <array>
#include <memory>
#include <mutex>
#include <span>

#include "Filter.h"
#include "LightCurve.h"
#include "VirtualScan.h"

namespace vscan {

class CLightAdjustModeHandler;  // the lamp converter of the light adjustment (Calibration.cpp)

/// Calibrations kept for reuse within "ReAdjustmentTimeSpan" seconds: one for the feeder, one for
/// the flatbed, each with the windows it was made for.
class AdjustDataCache {
public:
    /// What a calibration depends on of one side's scanner window.
    struct Side {
        bool valid = false;
        int width = 0, left = 0, xres = 0, yres = 0, spp = 0, dropOut = 0, emphasis = 0;
        bool operator==(const Side&) const = default;
    };
    bool IsFresh(int entry, long long now, long long span) const;
    /// The entry's adjust data when every side it is asked for matches; false otherwise.
    bool Restore(int entry, std::span<const Side> current, CVlmAdjustData& adjust) const;
    void Store(int entry, std::span<const Side> sides, const CVlmAdjustData& adjust, long long now);
    /// The entry is not used again until the next store.
    void Invalidate(int entry) { m_entries[entry & 1].stored = false; }

private:
    struct Entry {
        long long time = 0;
        Side side[2];
        CVlmAdjustData adjust;
        bool stored = false;
    };
    Entry m_entries[2];
};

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

    void PrepareResamplingWindows();
    bool DuplexAreaChangeWindowData();
    /// Waits (up to 20 polls of 500 ms) until the flatbed reports ready; once ready, at once.
    int PrepareFlatbed();
    int PushPaperSize();
    int PushDetectSlant();
    int PushDetectColorOrGray();
    int ReadPanelKeys();
    int LoadLightCurveData();
    /// Reads the whole light-curve block and writes it to the cache file; 0 also when the file
    /// cannot be written, else the failing read's result.
    int DownloadLightCurves(const std::string& path);
    /// Shading lines chosen by the user in a dialog; false when the filter refuses the data.
    bool LoadShadingFile(CVlmMirvaFilter& filter, int side, bool white);
    int AdjustImageSensor();

    // Calibration: scans of the scanner's internal reference, measured on the host.
    struct CalibrationLines {
        CVlmImageRaster line[2];  // one averaged 16-bit line per scanned side
    };
    int PrepareAdjustOneline();
    int RestoreAdjustOneline();
    int ScanAdjustImage(CVlmImageRaster& raw, int windowId);
    int ScanAdjustImagePair(CalibrationLines& lines, int windowId, const char* rawLabel = nullptr);
    bool NormalizeAdjustLine(CVlmImageRaster& image);
    int AdjustAnaproOffset(CVlmAdjustData& adjust);
    int AdjustAnaproGain(CVlmAdjustData& adjust);
    int AdjustLight(CVlmAdjustData& adjust);
    // The light is measured in colour and without the device's drop-out and emphasis colours;
    // these steps take both away and put them back.
    void SaveColourOptions(CLightAdjustModeHandler& mode);
    /// False at the first window the device refuses; the windows are colour in memory either way.
    bool SwitchWindowsToColour(CLightAdjustModeHandler& mode);
    int ClearColourOptions(CLightAdjustModeHandler& mode);
    /// False when the device refused a step; the steps after it are not taken.
    bool BeginLightAdjustMode(CLightAdjustModeHandler& mode);
    /// Puts back what the beginning changed, every step even after a failure; answers the first
    /// failure.
    int EndLightAdjustMode(const CLightAdjustModeHandler& mode);
    /// The dark, saturated and reference measurements and the LED drives they give.
    int MeasureLightDrives(CVlmAdjustData& adjust, CLightAdjustModeHandler& mode);
    /// Dark and saturated levels of each side, and the target between them.
    int MeasureLightRange(CVlmAdjustData& adjust);
    /// The lamp powers of the reference scan: by resolution, or as the general switches set them.
    void SetReferencePowers(CVlmAdjustData& adjust, int xres);
    /// The flatbed's offsets or gains from its one measured line: per colour, or for grey the
    /// odd and even pixels, which then share the smaller result.
    void AdjustFlatbed(CVlmAdjustData& adjust, const CVlmImageRaster& line, bool gain);
    /// The measured lines in the trace ("Anapro Offset front", ...) and, with "TraceAnaproData",
    /// as text files in the temporary folder.
    void TraceAnaproLines(const char* label, const CalibrationLines& lines, bool gain);
    /// Where a measurement of each side is kept besides its current record (none: nowhere).
    using SideRecord = CVlmAdjustData::Record& (CVlmAdjustData::*)(int);
    int MeasureLight(int drive, CVlmAdjustData& adjust, bool lit, SideRecord result);
    int ShadingBlack() { return MeasureShading(255, m_ShadingBlack); }
    int ShadingWhite() { return MeasureShading(254, m_ShadingWhite); }
    int MeasureShading(int windowId, CVlmImageRaster (&rasters)[2]);
    int SendAdjustData(const CVlmAdjustData& adjust);
    void SetManualAdjustData(CVlmAdjustData& adjust);
    int SendWindow(const CVlmWindowData& window);
    std::uint32_t Chained(std::initializer_list<const char*> names, std::uint32_t fallback) const;

    AdjustDataCache::Side DescribeSide(int side) const;
    bool CacheRestore(CVlmAdjustData& adjust) const;
    void CacheStore(const CVlmAdjustData& adjust);
    std::unique_ptr<AdjustDataCache> m_AdjustDataCache;  // made on the first store
    int CacheIndex() const { return IsPlaten() ? 1 : 0; }
    std::uint32_t GeneralSwitch(const char* name, std::uint32_t fallback) const;
    int SideCount() const { return SelectsBothSides(DRIVER) ? 2 : 1; }

    std::string LightCurveCachePath(std::uint32_t stamp);

    CVlmImageRaster m_ShadingBlack[2];
    std::string m_cacheFolder;                             // fixed at first use
    std::unique_ptr<CLightCurveAdjustData> m_lightCurves;  // parsed once per SCAN
    CVlmImageRaster m_ShadingWhite[2];
    std::int32_t m_LightCurveStamp = -1;
    std::mutex m_PanelLock;
    std::array<std::uint8_t, 8> m_PanelState{};
    std::atomic<bool> m_ScannerErrorSeen{false};
    bool m_FlatbedReady = false;
};

}  // namespace vscan
