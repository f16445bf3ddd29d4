#include "tags/FormatTags.h"

#include <vector>

#include "common/ScopeGuard.h"
#include "model/WindowSelector.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

// The dialogs during which ModeLimit keeps its value.
constexpr std::int32_t kMainDialogKinds[] = {10, 4, 30, 35};

struct CompressionBit {
    std::int32_t bits;
    std::int32_t code;
};
constexpr CompressionBit kCompressionBits[] = {
    {0x01, 1}, {0x06, 3}, {0x08, 4}, {0x10, 5}, {0x20, 34661}, {0x40, 6},
};
constexpr std::int32_t kJpegBit = 0x40;

}  // namespace

bool HasChoiceValue2(sdk::SDKTagBaseC& tag) {
    try {
        sdk::SDKChoicePtrC choice = tag.GetChoice();
        if (!choice) return false;
        return choice->FindAscii(tag.GetAscii().c_str(), nullptr) == 2;
    } catch (...) {
        return false;
    }
}

void FormatChanged(ModelTagDriverI& driver) {
    SettingChanged(driver, kPanelBrightness);
    driver.SendSettingsToPanel(kPanelContrast, kPanelSettingChanged);
}

// Mode

std::string ModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const auto v = static_cast<std::uint32_t>(GetChoice()->GetLong(item).operator std::int32_t());
    const std::int32_t bits = static_cast<std::int32_t>(v & 0xFF);
    const std::uint32_t palette = (v >> 16) & 0xFF;
    const std::int32_t levels = bits < 31 ? 1 << bits : 0;
    if (palette < 2) {
        if (v == 0x101) return Driver().Localize("Black and White");
        if (v < 0x300) return LocalFormat(*this, "%d-level Gray", levels);
        return LocalFormat(*this, "%d-bit Color", 3 * bits);
    }
    if (palette == 2) return LocalFormat(*this, "%d-Color Optimized Palette", levels);
    return LocalFormat(*this, "%d-Bit Color -> %d-Bit Palette", static_cast<int>(v >> 24), bits);
}

// SamplesPerPixel, BitsPerSample

template <typename Base, TagId kId>
sdk::SDKChoicePtrC FormatPartTagC<Base, kId>::GetChoice() const {
    sdk::SDKTagBaseC* window = this->Driver().WindowTag();
    const std::int32_t w = window ? window->GetLong(0) : 0;
    if (w > 1 || w < -1) {
        // DetectPageType holds one value for all windows, but it is offered only where the first
        // window of the side does not scan bitonal: it is read there.
        bool detecting = false;
        {
            model::WindowSelector first(this->Driver(), w > 0 ? 1 : -1);
            detecting = this->Tag(TagId::DetectPageType).GetLong(0) != 0;
        }
        if (detecting) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
    }
    return Base::GetChoice();
}

template <typename Base, TagId kId>
void FormatPartTagC<Base, kId>::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = this->GetLong(element);
    Base::SetLong(element, value);
    if (this->GetLong(element) != old) FormatChanged(this->Model());
}

template <typename Base, TagId kId>
void FormatPartTagC<Base, kId>::RestoreValue() {
    const std::int32_t old = this->GetLong(0);
    Base::RestoreValue();
    if (this->GetLong(0) != old) FormatChanged(this->Model());
}

template class FormatPartTagC<sdk::SDKTagSamplesPerPixelC, TagId::SamplesPerPixel>;
template class FormatPartTagC<sdk::SDKTagBitsPerSampleC, TagId::BitsPerSample>;

// ModeLimit

void ModeLimitC::SetDefault() {
    for (std::int32_t kind : kMainDialogKinds)
        if (Model().IsDialogKindOpen(kind)) return;
    ModelTagC::SetDefault();
}

// Compression

sdk::SDKChoicePtrC CompressionC::GetChoice() const {
    static constexpr std::int32_t kKeys[] = {1004, 1104, 1204};
    const std::int32_t type = Driver().GetImageType();
    if (type < 0 || type > 2) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
    std::int32_t mask = Model().GetModelValue(kKeys[type], 1);
    const std::int32_t restriction = Members().m_AppInfo.record.lJpegRestriction;
    if (restriction == 1 || (restriction == 2 && Model().IsModelDriver()) ||
        Tag(TagId::TagSpreadSize).GetLong(0) != 0)
        mask &= ~kJpegBit;
    std::vector<sdk::SDKLongC> codes;
    for (const CompressionBit& row : kCompressionBits)
        if (mask & row.bits) codes.emplace_back(row.code);
    if (codes.empty()) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
    const sdk::SDKLongC first = codes.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(codes), first));
}

std::int32_t CompressionC::DriverGetLong(std::int32_t element) {
    sdk::SDKTagBaseC* window = Driver().WindowTag();
    const bool moved = window && window->GetLong(0) == 0;
    if (moved) window->SetLong(0, 1);
    auto back = qx::ScopeExit([&] {
        if (moved) window->SetLong(0, 0);
    });
    const std::int32_t value = SDKTagLongC::GetLong(element);
    sdk::SDKChoicePtrC choice = GetChoice();
    for (std::int32_t i = 0; i < choice->GetCount(); ++i)
        if (choice->GetLong(i) == value) return value;
    return 1;
}

// Dither

void DitherC::SetAscii(const char* text) {
    const std::string old = GetAscii().substr(0, 255);
    SDKTagAsciiC::SetAscii(text);
    if (GetAscii() != old) FormatChanged(Model());
}

void DitherC::RestoreValue() {
    const std::string old = GetAscii().substr(0, 255);
    ModelTagC::RestoreValue();
    if (GetAscii() != old) FormatChanged(Model());
}

}  // namespace tags
