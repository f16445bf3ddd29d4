/*
 * Keeps the colour mode that a driver reports for a page and compares it with the format of the
 * current window. GetColorMode asks the driver once and caches the answer, which SkipImageTransfer
 * then uses; AutoColorProc merely triggers that first question. Reset has to run before the mode
 * can be asked afresh.
 */
#include "FilterProcess/PageTypeDetector.h"

#include "VlmClassLib/DriverLog.h"

#include <cstdlib>

namespace vlm::filter {

void PageTypeDetector::SetValues(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                 std::int32_t e) {
    // The words are stored in another order than they arrive: arguments 1, 2, 3, 4, 5 end up as 3,
    // 5, 4, 1, 2.
    const std::int32_t values[] = {c, e, d, a, b};
    for (int i = 0; i < 5; ++i) m_result[i] = values[i];
}

void PageTypeDetector::Reset() {
    m_bFirst = m_bCheckLast = 0;
    m_lColorMode = kNotAsked;
    for (std::int32_t& word : m_result) word = 0;
    m_resultFlag = 0;
}

std::int32_t PageTypeDetector::GetColorMode(PageTypeSource& driver) {
    if (m_lColorMode == kNotAsked) {
        try {
            m_lColorMode = driver.ReadColorMode() != 0 ? kColour : kMonochrome;
        } catch (int code) {
            // A failed read leaves 0 as the mode, and the exception still reaches the caller.
            m_lColorMode = 0;
            DriverLogF("AutoColor.cpp(86) : throw %d", code);
            throw;
        }
    }
    return m_lColorMode;
}

bool PageTypeDetector::SkipImageTransfer(PageTypeSource& driver) {
    DriverLogLine("SkipImageTransfer Proc Start");
    const std::int32_t window = std::abs(driver.GetWindowValue());
    const std::int32_t count = driver.GetWindowCount(driver.IsFrontSide());
    DriverLogLine("SkipImageTransfer Proc AutoColor ID Not Send");
    // This test comes before the mode is needed, so a match here does not ask the driver for it.
    if (window == count && !m_bCheckLast) {
        DriverLogLine("SkipImageTransfer Proc AutoColor ID Send 2nd?");
        return true;
    }
    switch (GetColorMode(driver)) {
    case kColour:
        if (driver.GetSamplesPerPixel() == 3 && driver.GetBitsPerSample() == 8) {
            DriverLogLine("SkipImageTransfer Proc AutoColor Color");
            return true;
        }
        return false;
    case kMonochrome:
        // Bit depth is not looked at here, unlike in the colour case: one sample per pixel is
        // enough.
        if (driver.GetSamplesPerPixel() == 1) {
            DriverLogLine("SkipImageTransfer Proc AutoColor Mono");
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool PageTypeDetector::GetImageData(PageTypeSource& driver) {
    DriverLogLine("AutoColorProc GetImageData Start");
    const bool got = driver.GetPageTypeImage();
    DriverLogLine("AutoColorProc GetImageData End");
    return got;
}

bool PageTypeDetector::ChangeColor(PageTypeSource& driver) {
    return driver.FilterWithOtherWindow();
}

bool AutoColorProc(PageTypeDetector* detector, PageTypeSource& driver) {
    DriverLogLine("AutoColorProc Start");
    if (detector) {
        // The result is dropped on purpose of the cache alone; a throw from the driver passes
        // through to the caller.
        detector->GetColorMode(driver);
        DriverLogLine("AutoColorProc End");
        return true;
    }
    DriverLogLine("AutoColorProc \"The class was not secured\" End");
    return false;
}

}  // namespace vlm::filter
