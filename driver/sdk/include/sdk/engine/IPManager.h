#pragma once
// CIPManager: the driver's bridge to the ISIS run time's page processing and to the outside
// image-processing components. It holds the configuration that the ISIS filter thread takes from
// the tags when it starts, builds the component chains, wraps the run time's calls for one page
// and turns detection results into barcode tags. One per driver; only the ISIS filter thread uses
// it while a scan runs, so it has no lock.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ipfilters/IpFilters.h"
#include "isis/Qd1.h"

namespace sdk {

class SDKDriverBaseC;

class CIPManager {
public:
    explicit CIPManager(SDKDriverBaseC* driver);
    virtual ~CIPManager();
    CIPManager(const CIPManager&) = delete;
    CIPManager& operator=(const CIPManager&) = delete;

    /// 0 resets the state; 1 and 3 open the run time's pass, 2 closes it; above 3 nothing. The
    /// pass calls are skipped while PassCallsOff is set.
    virtual void Notify(std::int32_t reason);

    // ---- configuration, set by the filter thread when it starts ----
    /// Null or an empty text clears it.
    void SetProfileText(const char* text);
    void SetBarcodeText(const char* text);
    /// Without a text and with `askDefault`, the patch-code component's default settings.
    void SetPatchcodeText(bool askDefault, const char* text);
    void SetFilterParameters(std::int32_t deskew, std::int32_t fillColour, std::int32_t direction,
                             std::int32_t overscan, std::int32_t colourThreshold,
                             std::int32_t colourContrast, std::int32_t greyThreshold,
                             std::int32_t greyContrast);
    bool m_bPassCallsOff = false;
    std::int32_t m_lBarcodeVersion = 1;
    /// The model's image-processing settings, given by the driver start: the switch turns the
    /// run time's pass calls off, the mode is the barcode component's generation, and the flag
    /// limits the supported barcode types to the reduced set.
    void SetSwitch(bool on) { m_bPassCallsOff = on; }
    void SetMode(std::int32_t mode) { m_lBarcodeVersion = mode; }
    void SetFlag(bool on) { m_bReducedTypes = on; }

    // ---- the barcode types that the detection looks for ----
    void ClearBarcodeTypes() { m_selectedTypes.clear(); }
    void AddBarcodeType(std::int32_t code) { m_selectedTypes.push_back(code); }
    bool IsBarcodeTypeSelected(std::int32_t code) const;
    std::int32_t BarcodeTypeCount() const {
        return static_cast<std::int32_t>(m_selectedTypes.size());
    }
    /// The type codes the components can find, in table order, ending with 0; the reduced set
    /// stops before code 31.
    const std::int32_t* SupportedBarcodeTypes() const;

    // ---- the set-up dialogs of the filters ----
    /// What a set-up shows and gives back: the generic filter (its switch and its profile, the
    /// names of the filters it runs), barcode and patch-code reading with their settings texts,
    /// and the deskew and black-border values that only the full set-up edits.
    struct SetupValues {
        bool profileOn = false;
        std::string profile;
        bool barcodeOn = false;
        std::string barcode;
        bool patchcodeOn = false;
        std::string patchcode;
        std::int32_t blackBorder = 0, deskew = 0, fillColour = 0, direction = 0;
        std::int32_t colourThreshold = 97, colourContrast = 100;
        std::int32_t greyThreshold = 70, greyContrast = 100;
    };
    /// Set-up kinds: every filter, the generic filter with barcode and patch code, barcode
    /// only; the first two also in the form the operation panel offers.
    static constexpr std::int32_t kSetupAll = 0;
    static constexpr std::int32_t kSetupFilters = 1;
    static constexpr std::int32_t kSetupBarcode = 2;
    static constexpr std::int32_t kSetupAllOnPanel = 3;
    static constexpr std::int32_t kSetupFiltersOnPanel = 4;
    /// Shows the set-up of kind `mode` over `values`; true when the user confirmed it, with
    /// `values` as the user left them. The outside components of this system offer no set-up, so
    /// the manager answers false and changes nothing.
    virtual bool ShowSetup(std::int32_t mode, SetupValues& values);

    // ---- chains; the caller releases them. A COM failure leaves a filter out. ----
    ipfilters::IQxFilterChain* BuildFilterChain(bool withoutProfile);
    ipfilters::IQxFilterChain* BuildDetectionChain();

    // ---- the run time's pass of one page ----
    std::int32_t BeginPage();
    std::int32_t SetPageTag(std::int32_t tag, std::int32_t value);
    /// A negative result is the run time's failure.
    std::int32_t AddPageData(const void* data, std::int32_t count);
    std::int32_t EndPage();
    std::int32_t GetPageTag(std::int32_t tag);
    std::int32_t PageDone();
    isis::PageHandle GetHandle() const { return m_hPage; }

    /// The filter thread's tag output: (message 801 long, 800 text, 1585 bar data ready; tag id;
    /// value or text address).
    using ResultSink = std::function<void(std::uint32_t message, std::int32_t tag, std::intptr_t)>;
    /// Reports each barcode and patch code of `results` as tags 1730 to 1735 and message 1585.
    void ReportResults(ipfilters::IQxResults* results, const ResultSink& sink);

    /// The driver's barcode type code of a type mask; 0 when no bit is known.
    static std::int32_t BarcodeCode(std::uint32_t mask);

    const std::string& ProfileText() const { return m_szProfile; }
    const std::string& BarcodeText() const { return m_szBarcode; }
    const std::string& PatchcodeText() const { return m_szPatchcode; }

private:
    void Reset();

    SDKDriverBaseC* m_pDriver;
    isis::PageHandle m_hPage = nullptr;
    std::string m_szProfile;
    std::string m_szBarcode;
    std::string m_szPatchcode;
    std::int32_t m_lDeskew = 0;
    std::int32_t m_lFillColour = 0;
    std::int32_t m_lDirection = 0;
    std::int32_t m_lOverscan = 0;
    std::int32_t m_lColourThreshold = 97;
    std::int32_t m_lColourContrast = 100;
    std::int32_t m_lGreyThreshold = 70;
    std::int32_t m_lGreyContrast = 100;
    bool m_bReducedTypes = false;
    std::vector<std::int32_t> m_selectedTypes;
};

}  // namespace sdk
