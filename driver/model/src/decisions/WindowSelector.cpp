// The window selector, and the image geometry that a window gives one side.

#include "model/WindowSelector.h"

#include "model/ScanAreas.h"
#include "sdk/Driver.h"

namespace model {

// Borrows the driver's window tag for the length of a scope, and works out the image size of one
// side. The constructor saves the selected window, Select may change it any number of times, and
// the destructor puts it back; without a window tag all three do nothing. SideImageGeometry::Set
// is plain arithmetic on its arguments.
WindowSelector::WindowSelector(sdk::SDKDriverBaseC& driver) : m_window(driver.WindowTag()) {
    if (m_window) m_saved = m_window->GetLong(0);
}

WindowSelector::WindowSelector(sdk::SDKDriverBaseC& driver, std::int32_t window)
    : WindowSelector(driver) {
    // The delegated constructor has finished by now, so the destructor still restores the window
    // if this throws.
    Select(window);
}

WindowSelector::~WindowSelector() {
    if (!m_window) return;
    try {
        m_window->SetLong(0, m_saved);
    } catch (...) {
        // The saved value was accepted before; a refusal now leaves the selection as it is.
    }
}

std::int32_t WindowSelector::Select(std::int32_t window) {
    if (!m_window) return 0;
    m_window->SetLong(0, window);
    // Reads the tag back, so the caller learns which window it really holds.
    return m_window->GetLong(0);
}

void SideImageGeometry::Set(std::int32_t resolution, std::int32_t width, std::int32_t length,
                            std::int32_t rotation, std::int32_t bits, std::int32_t composition,
                            std::int32_t unit) {
    lResolution = resolution;
    lRotation = rotation;
    const bool turned = rotation == 90 || rotation == 270;
    lWidth = turned ? length : width;
    lLength = turned ? width : length;
    lBitsPerSample = bits;
    lComposition = composition;
    const std::int64_t pixelsPerUnit = unit > 0 ? unit : 1;
    lPixelWidth = static_cast<std::int32_t>(std::int64_t{lWidth} * resolution / pixelsPerUnit);
    lPixelLength = static_cast<std::int32_t>(std::int64_t{lLength} * resolution / pixelsPerUnit);
    if (bits == 1)
        lBytesPerLine = (lPixelWidth + 7) / 8;
    else if (composition == 5)
        lBytesPerLine = 3 * lPixelWidth;
    else
        lBytesPerLine = lPixelWidth;
    // Lines are padded to an even byte count: 2551 one-bit pixels need 319 bytes and take 320.
    lBytesPerLine = (lBytesPerLine + 1) & ~1;
    lBufferSize = (lPixelLength + 16) * lBytesPerLine;
}

}  // namespace model
