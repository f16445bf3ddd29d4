#include "tags/FeedingTags.h"

#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::uint32_t kModelFlagBackSide = 0x80;
constexpr std::uint16_t kPanelReadPage = 2122;

constexpr LongItem kPlaces[] = {{0, "Auto"}, {1, "Flatbed"}, {2, "Feeder"}};
constexpr LongItem kSides[] = {{0, "Simplex"}, {1, "Duplex"}};

struct Places {
    bool feeder = false, flatbed = false;
    std::uint32_t bits = 0;
};

Places AskPlaces(ModelTagDriverI& driver) {
    Places p;
    p.bits = driver.GetSpreadSizeMode(p.feeder, p.flatbed, true);
    return p;
}

sdk::SDKChoicePtrC LongList(std::vector<sdk::SDKLongC> items) {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

}  // namespace

void UpdateDocumentSource(ModelTagDriverI& driver) {
    const std::int32_t type = driver.ModelTags().m_ScanType.GetLong(0);
    driver.Members().m_lDocumentSource = type == 2 ? 1 : (type >= 3 && type <= 6 ? 2 : 0);
}

// ---------------------------------------------------------------- DocumentPlace

sdk::SDKChoicePtrC DocumentPlaceC::GetChoice() const {
    const Places p = AskPlaces(Model());
    if (p.feeder && p.flatbed) return LongList({0, 1, 2});
    if (p.flatbed) return LongList({0, 1});
    if (p.feeder) return LongList({0, 2});
    return LongList({0});
}

std::string DocumentPlaceC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kPlaces, GetChoice()->GetLong(item));
}

void DocumentPlaceC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    const sdk::SDKRatC resolution = ModelTags().m_XResolution.GetRational(0);
    SDKTagLongC::SetLong(element, value);
    UpdateDocumentSource(Model());
    if (GetLong(element) != old) AfterChange(resolution);
}

void DocumentPlaceC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    const sdk::SDKRatC resolution = ModelTags().m_XResolution.GetRational(0);
    SDKTagLongC::RestoreValue();
    if (GetLong(0) == old) return;
    UpdateDocumentSource(Model());
    AfterChange(resolution);
}

void DocumentPlaceC::AfterChange(sdk::SDKRatC oldResolution) {
    SettingChanged(Model(), kPanelReadPage);
    sdk::SDKTagBaseC& x = ModelTags().m_XResolution;
    const sdk::SDKRatC now = x.GetRational(0);
    if (now != oldResolution) x.SetRationalAll(now);
}

// ---------------------------------------------------------------- ScanningSide

bool ScanningSideC::IsEnabled() const {
    const Places p = AskPlaces(Model());
    if (p.feeder && p.flatbed) return ModelTags().m_DocumentPlace.GetLong(0) == 2;
    return p.feeder;
}

sdk::SDKChoicePtrC ScanningSideC::GetChoice() const {
    const Places p = AskPlaces(Model());
    if ((p.bits & kModelFlagBackSide) && ModelTags().m_DocumentPlace.GetLong(0) == 2)
        return LongList({0, 1});
    return LongList({0});
}

std::string ScanningSideC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kSides, GetChoice()->GetLong(item));
}

void ScanningSideC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    if (GetLong(element) == old) return;
    UpdateDocumentSource(Model());
    SettingChanged(Model(), kPanelReadPage);
}

void ScanningSideC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    if (GetLong(0) == old) return;
    UpdateDocumentSource(Model());
    SettingChanged(Model(), kPanelReadPage);
}

}  // namespace tags
