#include "tags/GammaTags.h"

#include <cmath>

#include "common/NotYetBuilt.h"
#include "tags/LevelTags.h"

namespace tags {

void RedrawGammaCurves(ModelTagDriverI& driver) {
    // Only an open dialog shows the curves.
    if (driver.TagBase().m_Dialog.m_bDialogOpen) qx::NotYetBuilt("RedrawGammaCurves");
}

std::int32_t GeneratedPoint(std::int32_t index, sdk::SDKRatC factor) {
    const double f = factor.ToDouble();
    if (f <= 0) return index;
    return static_cast<std::int32_t>(256.0 * std::pow(index / 256.0, 1.0 / f));
}

void GammaC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    RedrawGammaCurves(Model());
    if (GetLong(element) == old) return;
    SettingChanged(Model(), kPanelBrightness);
    Model().SendSettingsToPanel(kPanelContrast, kPanelSettingChanged);
}

void GammaC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    if (GetLong(0) == old) return;
    Model().SendSettingsToPanel(kPanelBrightness, kPanelSettingChanged);
    Model().SendSettingsToPanel(kPanelContrast, kPanelSettingChanged);
}

}  // namespace tags
