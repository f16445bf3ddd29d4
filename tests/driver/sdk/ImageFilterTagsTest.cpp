// The image-processing filter tags of the test driver: the set-ups they open in the manager, what
// goes in and what comes back, the switches that read the filters, and the barcode types.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DriverRig.h"
#include "sdk/StandardTags.h"
#include "sdk/engine/IPManager.h"

using namespace sdktest;
using sdk::CIPManager;
using sdk::SDKTagBaseC;
using Values = std::vector<std::int32_t>;

namespace {

/// A manager whose set-up records what it was shown and answers as the test says: confirmed with
/// `answer`, or cancelled without one.
class RecordingManager : public CIPManager {
public:
    using CIPManager::CIPManager;
    // Records the call before deciding how to answer, so cancelled set-ups are counted too and
    // shown holds the values as they came in, not the confirmed ones. Without an answer it returns
    // false and leaves the caller's values untouched.
    bool ShowSetup(std::int32_t mode, SetupValues& values) override {
        modes.push_back(mode);
        shown = values;
        if (!answer) return false;
        values = *answer;
        return true;
    }
    Values modes;
    SetupValues shown;
    // Empty until a test assigns it, so a new rig cancels each set-up by default.
    std::optional<SetupValues> answer;
};

/// A started test driver whose manager records its set-ups.
struct FilterRig {
    // Must stay declared ahead of d, whose initialiser calls rig.Driver(); members are initialised
    // in declaration order.
    Rig rig;
    SDKTestDriverC& d = rig.Driver();
    RecordingManager* manager = nullptr;
    // Swaps the driver's manager for the recording one. The old manager is deleted first, because
    // overwriting the raw pointer would lose it. The rig keeps its own pointer only to read the
    // records and set the answer; it does not delete the new manager.
    FilterRig() {
        delete d.m_pIPManager;
        manager = new RecordingManager(&d);
        d.m_pIPManager = manager;
    }
    SDKTagBaseC& Tag(const char* name) { return d.GetTagByName(name); }
    std::int32_t Long(const char* name) { return Tag(name).GetLong(0); }
    std::string Text(const char* name) { return Tag(name).GetAscii(); }
    /// Sets as a settings restore would: no set-up opens.
    void Arrange(const char* name, std::int32_t value) {
        // The scope object has to live until after SetLong, since the tag behaves as in a restore
        // only while it exists. GenericFilterEnabled, for instance, then takes 1 even with an
        // empty profile.
        sdk::SDKTagModelC::AllTagsScope bulk(d);
        Tag(name).SetLong(0, value);
    }
};

// Each value differs from what the tag holds in a new rig, for example 90 against 97 for the
// colour threshold, so a field that is not written back shows up in the comparison.
CIPManager::SetupValues Confirmed() {
    CIPManager::SetupValues v;
    v.profileOn = true;
    v.profile = "Deskew,Despeckle";
    v.barcodeOn = true;
    v.barcode = "barcode out";
    v.patchcodeOn = true;
    v.patchcode = "patch out";
    v.blackBorder = 1;
    v.deskew = 1;
    v.fillColour = 1;
    v.direction = 2;
    v.colourThreshold = 90;
    v.colourContrast = 80;
    v.greyThreshold = 60;
    v.greyContrast = 50;
    return v;
}

// Reads the whole length of the tag, empty places included, so unused entries appear as 0.
Values Elements(SDKTagBaseC& tag) {
    Values values;
    for (std::int32_t i = 0; i < tag.GetLength(); ++i) values.push_back(tag.GetLong(i));
    return values;
}

}  // namespace

TEST(FilterSetup, EachSwitchOpensItsKindAndKeepsWhatTheUserConfirmed) {
    // The order matters: each step includes the one before it, and the checks below compare with
    // >=. The barcode values are checked without a condition because every case writes at least
    // those.
    enum Parts { kNone, kBarcode, kFilters, kAll };
    const struct {
        const char* tag;
        bool onPanel;
        std::int32_t mode;
        Parts written;
    } cases[] = {
        {"GenericFilterConfigureDlg", false, 1, kFilters},
        {"GenericFilterConfigureDlg", true, 4, kFilters},
        {"AnyFilterConfigureDlg", false, 0, kAll},
        {"AnyFilterConfigureDlg", true, 3, kAll},
        {"BarcodeConfigureDlg", true, 2, kBarcode},
        // Switching the generic filter on with no profile asks for one through 5410.
        {"GenericFilterEnabled", false, 1, kFilters},
        // AnyFilterEnabled 1 opens the full set-up.
        {"AnyFilterEnabled", false, 0, kAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.onPanel ? " on the panel" : ""));
        FilterRig r;
        // In these cases the panel flag raises the mode by 3: the generic set-up goes from 1 to 4
        // and the full one from 0 to 3.
        r.d.m_bFilterSetupOnPanel = c.onPanel;
        // The answer must be in place before the tag is set, because the set-up opens inside
        // SetLong.
        r.manager->answer = Confirmed();
        r.Tag(c.tag).SetLong(0, 1);
        EXPECT_EQ(r.manager->modes, Values{c.mode});

        const bool filters = c.written >= kFilters;
        EXPECT_EQ(r.Long("BarcodeEnabled"), 1);
        EXPECT_EQ(r.Text("BarcodeParameters"), "barcode out");
        EXPECT_EQ(r.Long("GenericFilterEnabled"), filters ? 1 : 0);
        EXPECT_EQ(r.Text("GenericFilterProfile"), filters ? "Deskew,Despeckle" : "");
        EXPECT_EQ(r.Long("PatchcodeEnabled"), filters ? 1 : 0);
        EXPECT_EQ(r.Text("PatchcodeParameters"), filters ? "patch out" : "");
        const bool all = c.written == kAll;
        // The manager confirms all eight values every time, but only the full set-up stores them.
        // After the other kinds the tags still read 0, 0, 0, 0, 97, 100, 70, 100.
        EXPECT_EQ(
            Values({r.Long("BlackBorderRemoval"), r.Long("Deskew"), r.Long("DeskewFillColor"),
                    r.Long("DeskewDirection"), r.Long("BlackBorderColorThreshold"),
                    r.Long("BlackBorderColorContrast"), r.Long("BlackBorderGreyThreshold"),
                    r.Long("BlackBorderGreyContrast")}),
            all ? Values({1, 1, 1, 2, 90, 80, 60, 50}) : Values({0, 0, 0, 0, 97, 100, 70, 100}));
        // The generic filter's switch, written back, opened no second set-up.
        EXPECT_EQ(r.manager->modes.size(), 1u);
    }
}

TEST(FilterSetup, TheManagerSeesTheTagsAndACancelChangesNothing) {
    FilterRig r;
    // Arranged rather than set directly: the profile is still empty here, so a plain SetLong of 1
    // would open a set-up and add a record.
    r.Arrange("GenericFilterEnabled", 1);
    r.Tag("GenericFilterProfile").SetAscii("Crop");
    r.Arrange("BarcodeEnabled", 1);
    r.Tag("BarcodeParameters").SetAscii("barcode in");
    r.Tag("PatchcodeParameters").SetAscii("patch in");
    r.Arrange("Deskew", 1);
    r.Arrange("DeskewDirection", 2);
    r.Arrange("BlackBorderGreyThreshold", 40);

    r.Tag("AnyFilterConfigureDlg").SetLong(0, 1);
    const CIPManager::SetupValues& in = r.manager->shown;
    EXPECT_TRUE(in.profileOn);
    EXPECT_EQ(in.profile, "Crop");
    EXPECT_TRUE(in.barcodeOn);
    EXPECT_EQ(in.barcode, "barcode in");
    // The patch code text reaches the manager even though its switch is off.
    EXPECT_FALSE(in.patchcodeOn);
    EXPECT_EQ(in.patchcode, "patch in");
    EXPECT_EQ(Values({in.blackBorder, in.deskew, in.fillColour, in.direction, in.colourThreshold,
                      in.colourContrast, in.greyThreshold, in.greyContrast}),
              Values({0, 1, 0, 2, 97, 100, 40, 100}));

    // Cancelled: the filters stay as they were; the switch keeps its 1.
    EXPECT_EQ(r.Long("GenericFilterEnabled"), 1);
    EXPECT_EQ(r.Text("BarcodeParameters"), "barcode in");
    EXPECT_EQ(r.Long("Deskew"), 1);
    EXPECT_EQ(r.Long("AnyFilterConfigureDlg"), 1);

    // 0 opens nothing; the manager of this system offers no set-up and changes nothing.
    r.Tag("BarcodeConfigureDlg").SetLong(0, 0);
    // The one record is from AnyFilterConfigureDlg above.
    EXPECT_EQ(r.manager->modes.size(), 1u);
    // The qualified name bypasses the recording override and runs the base class's own ShowSetup.
    EXPECT_FALSE(r.manager->CIPManager::ShowSetup(CIPManager::kSetupAll, r.manager->shown));
}

// The cases pin the limit from both sides: a profile of 55 characters still counts as none and
// opens the set-up, one of 56 is accepted. After a cancel the switch stays 0, unlike
// AnyFilterConfigureDlg, which keeps its 1.
TEST(FilterSetup, TheGenericFilterAsksForAProfileOnlyWhenItHasNone) {
    const struct {
        std::size_t profileLength;
        bool transfer;  // settings are being restored
        std::int32_t value;
        bool setUp;
        std::int32_t stored;
    } cases[] = {
        {0, false, 1, true, 0}, {55, false, 1, true, 0}, {56, false, 1, false, 1},
        {0, true, 1, false, 1}, {0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profileLength << " " << c.transfer << " " << c.value);
        FilterRig r;  // the set-up is cancelled
        r.Tag("GenericFilterProfile").SetAscii(std::string(c.profileLength, 'p').c_str());
        if (c.transfer)
            r.Arrange("GenericFilterEnabled", c.value);
        else
            r.Tag("GenericFilterEnabled").SetLong(0, c.value);
        EXPECT_EQ(r.manager->modes.size(), c.setUp ? 1u : 0u);
        EXPECT_EQ(r.Long("GenericFilterEnabled"), c.stored);
    }
}

TEST(FilterSwitches, ReadTheFiltersAndTurnThemOff) {
    const struct {
        const char* on;
        // The patch code filter counts for both switches, the generic filter only for
        // AnyFilterEnabled.
        std::int32_t any, barcode;
    } reads[] = {{nullptr, 0, 0},
                 {"GenericFilterEnabled", 1, 0},
                 {"BarcodeEnabled", 1, 1},
                 {"PatchcodeEnabled", 1, 1}};
    for (const auto& c : reads) {
        SCOPED_TRACE(c.on ? c.on : "none");
        FilterRig r;
        if (c.on) r.Arrange(c.on, 1);
        EXPECT_EQ(r.Long("AnyFilterEnabled"), c.any);
        EXPECT_EQ(r.Long("BarcodeSwitch"), c.barcode);
    }

    FilterRig r;
    const auto allOn = [&r] {
        // Arrange keeps the generic filter from asking for its missing profile; the final check
        // relies on no set-up having opened.
        for (const char* name : {"GenericFilterEnabled", "BarcodeEnabled", "PatchcodeEnabled"})
            r.Arrange(name, 1);
    };
    allOn();
    r.Tag("BarcodeSwitch").SetLong(0, 0);
    EXPECT_EQ(Values({r.Long("GenericFilterEnabled"), r.Long("BarcodeEnabled"),
                      r.Long("PatchcodeEnabled")}),
              Values({1, 0, 0}));
    // Switched on again because the step before cleared two of the three; otherwise their zeros
    // below would prove nothing.
    allOn();
    r.Tag("AnyFilterEnabled").SetLong(0, 0);
    EXPECT_EQ(Values({r.Long("GenericFilterEnabled"), r.Long("BarcodeEnabled"),
                      r.Long("PatchcodeEnabled")}),
              Values({0, 0, 0}));
    EXPECT_TRUE(r.manager->modes.empty());
}

TEST(BarcodeTypes, TheListAndItsSwitchesAddAndRemoveTypes) {
    FilterRig r;
    SDKTagBaseC& list = r.d.GetTagByID(1692);
    Values supported;
    // The manager's list ends with a 0, which is not a type itself.
    for (const std::int32_t* type = r.manager->SupportedBarcodeTypes(); *type; ++type)
        supported.push_back(*type);
    // Fatal, because the lengths 20 and 21 expected below follow from this count.
    ASSERT_EQ(supported.size(), 20u);

    // The choice: 0, the supported types, 8; as many empty places as there are types.
    sdk::SDKChoicePtrC choice = list.GetChoice();
    Values items;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetLong(i));
    Values expected{0};
    expected.insert(expected.end(), supported.begin(), supported.end());
    expected.push_back(8);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(Elements(list), Values(20, 0));

    // One type's switch.
    for (const std::int32_t type : {31, 8}) {
        const std::string name = "BarcodeType" + std::to_string(type);
        r.Tag(name.c_str()).SetLong(0, 1);
        EXPECT_EQ(r.Long(name.c_str()), 1) << name;
    }
    const Values held = Elements(list);
    // Types take the first empty place in the order they were switched on: 31 goes to index 0 and
    // 8 to index 1.
    EXPECT_EQ(Values(held.begin(), held.begin() + 3), Values({31, 8, 0}));
    EXPECT_EQ(r.Long("BarcodeType4"), 0);
    // Reads 1 as soon as one supported type is in the list, not only when all of them are.
    EXPECT_EQ(r.Long("BarcodeAllTypes"), 1);
    r.Tag("BarcodeType31").SetLong(0, 0);
    EXPECT_EQ(r.Long("BarcodeType31"), 0);
    EXPECT_EQ(r.Long("BarcodeAllTypes"), 0);  // 8 is no supported type

    // All of them: a full list takes one more place, so that 8 is kept.
    r.Tag("BarcodeAllTypes").SetLong(0, 1);
    // The 8 occupies one of the 20 places, leaving 19 for 20 supported types, so the list grows to
    // 21.
    EXPECT_EQ(list.GetLength(), 21);
    for (const std::int32_t type : supported)
        EXPECT_EQ(r.Long(("BarcodeType" + std::to_string(type)).c_str()), 1) << type;
    EXPECT_EQ(r.Long("BarcodeType8"), 1);
    r.Tag("BarcodeAllTypes").SetLong(0, 0);
    // Switching all types off empties their places but neither shortens the list nor moves the 8,
    // which stays at index 1.
    Values only8(21, 0);
    only8[1] = 8;
    EXPECT_EQ(Elements(list), only8);
    EXPECT_EQ(r.Long("BarcodeAllTypes"), 0);
}
