// The image-processing filter tags: the generic filter, barcode and patch-code reading, the
// barcode types, and the set-up dialogs of the image-processing manager that edit them.

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/StandardTags.h"
#include "sdk/engine/IPManager.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagGenericFilter = 5409;
constexpr std::uint16_t kTagGenericProfile = 5408;
constexpr std::uint16_t kTagGenericSetup = 5410;
constexpr std::uint16_t kTagBarcodeTypes = 1692;
constexpr std::int32_t kTypeKeptByTag = 8;
/// A profile this short names no filter worth running: switching the filter on asks for one.
constexpr std::size_t kShortProfile = 55;

const SDKLongC kOffOn[] = {0, 1};

/// Set while a set-up writes what the user confirmed back into the tags, so that a switch it sets
/// does not open a set-up of its own.
thread_local bool t_writingBack = false;

class WriteBackScope {
public:
    WriteBackScope() : m_before(t_writingBack) { t_writingBack = true; }
    ~WriteBackScope() { t_writingBack = m_before; }
    WriteBackScope(const WriteBackScope&) = delete;
    WriteBackScope& operator=(const WriteBackScope&) = delete;

private:
    bool m_before;
};

SDKTagBaseC* Present(SDKTagBaseC* tag) { return tag && tag->HasValues() ? tag : nullptr; }

std::int32_t LongOf(SDKTagBaseC* tag, std::int32_t def) {
    return Present(tag) ? tag->GetLong(0) : def;
}
bool IsOn(SDKTagBaseC* tag) { return LongOf(tag, 0) != 0; }
std::string TextOf(SDKTagBaseC* tag) { return Present(tag) ? tag->GetAscii() : std::string(); }

void Put(SDKTagBaseC* tag, std::int32_t value) {
    if (Present(tag)) tag->SetLong(0, value);
}
void PutText(SDKTagBaseC* tag, const std::string& text) {
    if (Present(tag)) tag->SetAscii(text.c_str());
}

/// The filter tags of a driver; each is none when the driver lacks it.
struct FilterTags {
    explicit FilterTags(SDKDriverBaseC& d)
        : generic(d.FindTagByID(kTagGenericFilter)),
          profile(d.FindTagByID(kTagGenericProfile)),
          barcode(d.FindTagByName("BarcodeEnabled")),
          barcodeText(d.FindTagByName("BarcodeParameters")),
          patchcode(d.FindTagByName("PatchcodeEnabled")),
          patchcodeText(d.FindTagByName("PatchcodeParameters")) {}
    SDKTagBaseC* generic;
    SDKTagBaseC* profile;
    SDKTagBaseC* barcode;
    SDKTagBaseC* barcodeText;
    SDKTagBaseC* patchcode;
    SDKTagBaseC* patchcodeText;
};

using SetupValues = CIPManager::SetupValues;

/// The deskew and black-border values of the full set-up, with what it shows for a missing tag.
constexpr struct {
    const char* name;
    std::int32_t SetupValues::*value;
    std::int32_t def;
} kCorrections[] = {
    {"BlackBorderRemoval", &SetupValues::blackBorder, 0},
    {"Deskew", &SetupValues::deskew, 0},
    {"DeskewFillColor", &SetupValues::fillColour, 0},
    {"DeskewDirection", &SetupValues::direction, 0},
    {"BlackBorderColorThreshold", &SetupValues::colourThreshold, 97},
    {"BlackBorderColorContrast", &SetupValues::colourContrast, 100},
    {"BlackBorderGreyThreshold", &SetupValues::greyThreshold, 70},
    {"BlackBorderGreyContrast", &SetupValues::greyContrast, 100},
};

/// What a set-up edits.
enum class SetupParts { kFilters, kFiltersAndCorrections, kBarcode };

void ReadBarcode(const FilterTags& t, SetupValues& v) {
    v.barcodeOn = IsOn(t.barcode);
    v.barcode = TextOf(t.barcodeText);
}

void WriteBarcode(const FilterTags& t, const SetupValues& v) {
    Put(t.barcode, v.barcodeOn ? 1 : 0);
    PutText(t.barcodeText, v.barcode);
}

/// Shows the manager's set-up of kind `mode` over the driver's tags; nothing changes unless the
/// user confirms it.
void RunManagerSetup(SDKDriverBaseC& d, std::int32_t mode, SetupParts parts) {
    if (!d.m_pIPManager) return;
    const FilterTags t(d);
    SetupValues v;
    ReadBarcode(t, v);
    if (parts != SetupParts::kBarcode) {
        v.profileOn = IsOn(t.generic);
        v.profile = TextOf(t.profile);
        v.patchcodeOn = IsOn(t.patchcode);
        v.patchcode = TextOf(t.patchcodeText);
    }
    if (parts == SetupParts::kFiltersAndCorrections) {
        for (const auto& c : kCorrections) v.*c.value = LongOf(d.FindTagByName(c.name), c.def);
    }
    if (!d.m_pIPManager->ShowSetup(mode, v)) return;

    WriteBackScope scope;
    WriteBarcode(t, v);
    if (parts == SetupParts::kBarcode) return;
    PutText(t.profile, v.profile);
    Put(t.generic, v.profileOn ? 1 : 0);
    Put(t.patchcode, v.patchcodeOn ? 1 : 0);
    PutText(t.patchcodeText, v.patchcode);
    // The full set-up edits these too: what the user chose there is kept, not dropped.
    if (parts == SetupParts::kFiltersAndCorrections) {
        for (const auto& c : kCorrections) Put(d.FindTagByName(c.name), v.*c.value);
    }
}

// ---- the barcode-type list ----

std::vector<std::int32_t> SupportedTypes(SDKDriverBaseC& d) {
    std::vector<std::int32_t> types;
    if (!d.m_pIPManager) return types;
    for (const std::int32_t* type = d.m_pIPManager->SupportedBarcodeTypes(); *type; ++type)
        types.push_back(*type);
    return types;
}

bool Holds(const SDKTagBaseC& list, std::int32_t type) {
    for (std::int32_t i = 0; i < list.GetLength(); ++i)
        if (list.GetLong(i) == type) return true;
    return false;
}

/// Into the first empty place; a full list grows by one, so that no type is lost.
void AddType(SDKTagBaseC& list, std::int32_t type) {
    if (Holds(list, type)) return;
    const std::int32_t length = list.GetLength();
    for (std::int32_t i = 0; i < length; ++i) {
        if (list.GetLong(i) == 0) return list.SetLong(i, type);
    }
    list.SetLength(length + 1);
    list.SetLong(length, type);
}

void RemoveType(SDKTagBaseC& list, std::int32_t type) {
    for (std::int32_t i = 0; i < list.GetLength(); ++i)
        if (list.GetLong(i) == type) list.SetLong(i, 0);
}

SDKTagBaseC* TypeList(SDKDriverBaseC& d) { return Present(d.FindTagByID(kTagBarcodeTypes)); }

/// The list's choice: 0, the supported types, 8; as many zeros by default as there are types.
class BarcodeTypeChoice : public SDKChoiceListLongC {
public:
    BarcodeTypeChoice(std::vector<SDKLongC> items, std::int32_t places)
        : SDKChoiceListLongC(std::move(items), 0), m_places(places) {}
    std::int32_t GetLengthDefault() const override { return m_places; }

private:
    std::int32_t m_places;
};

}  // namespace

// GenericFilterEnabled

void SDKTagGenericFilterEnabledC::SetLong(std::int32_t element, std::int32_t value) {
    SDKDriverBaseC& d = DriverOf(*this);
    SDKTagBaseC* setup = Present(d.FindTagByID(kTagGenericSetup));
    if (value == 1 && setup && !t_writingBack && !m_pDriver->AllTags() &&
        TextOf(d.FindTagByID(kTagGenericProfile)).size() <= kShortProfile) {
        setup->SetLong(0, 1);  // the set-up decides whether the filter goes on
        return;
    }
    SDKTagLongC::SetLong(element, value);
}

// the set-up switches

SDKChoicePtrC SDKTagFilterSetupC::GetChoice() const {
    return SDKChoicePtrC(new SDKChoiceListLongC(kOffOn, 0));
}

void SDKTagFilterSetupC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    if (value == 1) RunSetup();
}

void SDKTagGenericFilterConfigureDlgC::RunSetup() {
    RunManagerSetup(
        DriverOf(*this),
        IsAvailableOnPanel() ? CIPManager::kSetupFiltersOnPanel : CIPManager::kSetupFilters,
        SetupParts::kFilters);
}

void SDKTagAnyFilterConfigureDlgC::RunSetup() {
    RunManagerSetup(DriverOf(*this),
                    IsAvailableOnPanel() ? CIPManager::kSetupAllOnPanel : CIPManager::kSetupAll,
                    SetupParts::kFiltersAndCorrections);
}

void SDKTagBarcodeConfigureDlgC::RunSetup() {
    RunManagerSetup(DriverOf(*this), CIPManager::kSetupBarcode, SetupParts::kBarcode);
}

// AnyFilterEnabled, BarcodeSwitch

std::int32_t SDKTagAnyFilterEnabledC::GetLong(std::int32_t) const {
    const FilterTags t(DriverOf(*this));
    return IsOn(t.generic) || IsOn(t.barcode) || IsOn(t.patchcode) ? 1 : 0;
}

void SDKTagAnyFilterEnabledC::SetLong(std::int32_t element, std::int32_t value) {
    SDKDriverBaseC& d = DriverOf(*this);
    if (value == 1) {
        // Without the full set-up the value is kept, so that the set is not lost.
        if (SDKTagBaseC* setup = Present(d.FindTagByName("AnyFilterConfigureDlg"))) {
            setup->SetLong(0, 1);
            return;
        }
    } else {
        const FilterTags t(d);
        Put(t.generic, 0);
        Put(t.barcode, 0);
        Put(t.patchcode, 0);
    }
    SDKTagLongC::SetLong(element, value);
}

std::int32_t SDKTagBarcodeSwitchC::GetLong(std::int32_t) const {
    const FilterTags t(DriverOf(*this));
    return IsOn(t.barcode) || IsOn(t.patchcode) ? 1 : 0;
}

void SDKTagBarcodeSwitchC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    if (value != 0) return;
    const FilterTags t(DriverOf(*this));
    Put(t.barcode, 0);
    Put(t.patchcode, 0);
}

// the barcode types

SDKChoicePtrC SDKTagBarcodeTypesC::GetChoice() const {
    const std::vector<std::int32_t> types = SupportedTypes(DriverOf(*this));
    std::vector<SDKLongC> items{0};
    items.insert(items.end(), types.begin(), types.end());
    items.push_back(kTypeKeptByTag);
    // Without a manager no type is supported; the list still keeps one place.
    const auto places = static_cast<std::int32_t>(std::max<std::size_t>(types.size(), 1));
    return SDKChoicePtrC(new BarcodeTypeChoice(std::move(items), places));
}

std::int32_t SDKTagBarcodeAllTypesC::GetLong(std::int32_t) const {
    SDKDriverBaseC& d = DriverOf(*this);
    const SDKTagBaseC* list = TypeList(d);
    if (!list) return 0;
    for (std::int32_t type : SupportedTypes(d))
        if (Holds(*list, type)) return 1;
    return 0;
}

void SDKTagBarcodeAllTypesC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    SDKDriverBaseC& d = DriverOf(*this);
    SDKTagBaseC* list = TypeList(d);
    if (!list || (value != 0 && value != 1)) return;
    for (std::int32_t type : SupportedTypes(d)) {
        if (value == 1)
            AddType(*list, type);
        else
            RemoveType(*list, type);
    }
}

std::int32_t SDKTagBarcodeTypeBaseC::GetLong(std::int32_t) const {
    const SDKTagBaseC* list = TypeList(DriverOf(*this));
    return list && Holds(*list, Type()) ? 1 : 0;
}

void SDKTagBarcodeTypeBaseC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    SDKTagBaseC* list = TypeList(DriverOf(*this));
    if (!list) return;
    if (value == 1) AddType(*list, Type());
    if (value == 0) RemoveType(*list, Type());
}

}  // namespace sdk
