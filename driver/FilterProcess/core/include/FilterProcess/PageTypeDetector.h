#pragma once
// Automatic colour detection: the scanner says whether the sheet is a colour or a monochrome page,
// the sheet is scanned in both formats, and only the window whose format fits is delivered.

#include <cstdint>

namespace vlm::filter {

/// What the detector asks of the model driver, on the scan thread.
class PageTypeSource {
public:
    /// The Window tag's value (negative on the back side).
    virtual std::int32_t GetWindowValue() = 0;
    /// WindowCountFront or WindowCountBack.
    virtual std::int32_t GetWindowCount(bool front) = 0;
    /// The model data block's front-side flag.
    virtual bool IsFrontSide() = 0;
    virtual std::int32_t GetSamplesPerPixel() = 0;
    virtual std::int32_t GetBitsPerSample() = 0;
    /// The scanner's colour-mode read: non-zero for a colour page. Throws the device's error.
    virtual std::int32_t ReadColorMode() = 0;
    /// Gets the page image for a software decision (the scan flow's re-read); and the re-filter of
    /// the held page with the other window.
    virtual bool GetPageTypeImage() = 0;
    virtual bool FilterWithOtherWindow() = 0;

protected:
    ~PageTypeSource() = default;
};

class PageTypeDetector {
public:
    static constexpr std::int32_t kNotAsked = -1;
    static constexpr std::int32_t kColour = 0x100;
    static constexpr std::int32_t kMonochrome = 0x300;

    /// `holder`: the model data block member that holds the detector.
    explicit PageTypeDetector(PageTypeDetector** holder = nullptr) : m_holder(holder) { Reset(); }
    virtual ~PageTypeDetector() = default;

    virtual void SetValues(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t e);
    virtual void Reset();
    /// True when the current window's image is to be delivered.
    virtual bool SkipImageTransfer(PageTypeSource& driver);
    virtual bool GetImageData(PageTypeSource& driver);
    virtual bool Decide(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
        return true;
    }
    /// The cached colour mode, asking the scanner first when it was not asked yet.
    virtual std::int32_t GetColorMode(PageTypeSource& driver);
    virtual bool ChangeColor(PageTypeSource& driver);

    /// A window of the sheet was delivered. From then on the sheet's last window, too, is
    /// delivered only when its format fits, so that a colour sheet does not also arrive in its
    /// monochrome window.
    bool IsPageKept() const { return m_bCheckLast != 0; }
    void SetPageKept() { m_bCheckLast = 1; }

    std::uint8_t m_bFirst = 0;
    std::uint8_t m_bCheckLast = 0;  // the last window goes through the format check too
    std::int32_t m_lColorMode = kNotAsked;
    std::int32_t m_result[5] = {};
    std::uint8_t m_resultFlag = 0;

private:
    PageTypeDetector** m_holder;
};

/// With a detector, asks for the colour mode and answers true; without, false.
bool AutoColorProc(PageTypeDetector* detector, PageTypeSource& driver);

}  // namespace vlm::filter
