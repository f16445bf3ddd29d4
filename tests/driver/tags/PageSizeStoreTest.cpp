#include <gtest/gtest.h>

#include <windows.h>

#include "TagRig.h"
#include "model/Profile.h"

using namespace tagtest;

namespace {

std::vector<std::string> Texts(const sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) texts.push_back(choice->GetAscii(i));
    return texts;
}

DWORD Subkeys(const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    return count;
}

}  // namespace

TEST(PageSizeStore, TheFirstLookSeedsTheStandardSizesAndACustomSizeJoinsThem) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::PageSizeC& size = rig.Tags().m_PageSize;
    ASSERT_EQ(size.ResetPageSizes(), 0);
    const std::vector<std::string> standard = Texts(size);
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.back(), "Scanner's Maximum");
    // Every size of the model is written, also one that is listed only where rotated sizes are.
    const DWORD seeded = Subkeys(size.KeyPath());
    EXPECT_EQ(seeded, static_cast<DWORD>(size.SDKTagPageSizeC::GetChoice()->GetCount()));

    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    custom.units = 2;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(4));
    ASSERT_EQ(size.WritePageSize("My card", "My card (Rotated)", packed, packed, custom, -1), 0);
    const std::vector<std::string> now = Texts(size);
    ASSERT_EQ(now.size(), standard.size() + 1);
    EXPECT_EQ(now.back(), "My card");  // custom sizes follow the standard ones
    const auto at = static_cast<std::int32_t>(now.size() - 1);
    EXPECT_TRUE(size.IsCustomItem(at));
    EXPECT_EQ(size.GetItemUnits(at), 2);
    std::int32_t index = 0;
    std::string counterpart;
    ASSERT_TRUE(size.QueryPageSize("My card", &index, &counterpart));
    EXPECT_EQ(index, static_cast<std::int32_t>(seeded));
    EXPECT_EQ(counterpart, "My card (Rotated)");  // read back by its stored size
    EXPECT_TRUE(size.IsReservedName("scanner's maximum"));
    EXPECT_TRUE(size.IsReservedName("Auto-detection"));
    EXPECT_FALSE(size.IsReservedName("My card"));
    EXPECT_EQ(size.GetCounterpartName("my card"), "My card (Rotated)");
    EXPECT_EQ(size.MakeRotatedName("My card"), "My card (Rotated)");
    EXPECT_EQ(size.FindScannerMaximum(), static_cast<std::int32_t>(standard.size() - 1));
    EXPECT_EQ(size.SetCounterpartName("My card", nullptr), 0);
    std::string none = "x";
    ASSERT_TRUE(size.QueryPageSize("My card", nullptr, &none));
    EXPECT_EQ(none, "");

    // A new driver object reads the same store.
    Rig again;
    EXPECT_EQ(Texts(again.Tags().m_PageSize).back(), "My card");
}

TEST(PageSizeStore, DeletingTheSelectedSizeSelectsTheOneInItsPlace) {
    Rig rig;
    tags::PageSizeC& size = rig.Tags().m_PageSize;
    ASSERT_EQ(size.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(3));
    ASSERT_EQ(size.WritePageSize("First", nullptr, packed, packed, custom, -1), 0);
    ASSERT_EQ(size.WritePageSize("Second", nullptr, packed, packed, custom, -1), 0);
    size.SetAscii("First");
    ASSERT_EQ(size.GetAscii(), "First");
    EXPECT_EQ(size.DeletePageSize("First"), 0);
    EXPECT_EQ(size.GetAscii(), "Second");
    std::int32_t index = 0;
    ASSERT_TRUE(size.QueryPageSize("Second", &index, nullptr));
    EXPECT_EQ(index + 1, static_cast<std::int32_t>(Subkeys(size.KeyPath())));
    EXPECT_NE(size.DeletePageSize("Nowhere"), 0);
    EXPECT_EQ(size.WritePageSize("", nullptr, packed, packed, custom, -1), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(size.ResetPageSizes(), 0);
    EXPECT_EQ(size.QueryPageSize("Second", nullptr, nullptr), false);
}

TEST(PageSizeStore, APairIsASizeAndItsRotatedTwinNamingEachOther) {
    Rig rig;
    tags::PageSizeC& size = rig.Tags().m_PageSize;
    ASSERT_EQ(size.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t width = sdk::PackInches(sdk::SDKRatC(3));
    const std::int32_t length = sdk::PackInches(sdk::SDKRatC(5));
    ASSERT_EQ(size.AddPageSizePair("Slip", width, length, custom), 0);
    std::string other;
    ASSERT_TRUE(size.QueryPageSize("Slip", nullptr, &other));
    EXPECT_EQ(other, "Slip (Rotated)");
    ASSERT_TRUE(size.QueryPageSize("Slip (Rotated)", nullptr, &other));
    EXPECT_EQ(other, "Slip");
    EXPECT_EQ(size.AddPageSizePair("", width, length, custom), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(size.ResetPageSizes(), 0);
}

TEST(DefaultPageSize, OffersTheStoredSizesOrElseTheModelsSizesThatFitAndKeepsItsSetting) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::PageSizeC& sizes = rig.Tags().m_PageSize;
    ASSERT_EQ(sizes.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(3));
    ASSERT_EQ(sizes.WritePageSize("Slip", nullptr, packed, packed, custom, -1), 0);

    // A driver object built afterwards lists the store, the custom size as it is stored.
    Rig stored;
    tags::DefaultPageSizeC& chosen = stored.Tags().m_DefaultPageSize;
    const std::vector<std::string> listed = Texts(chosen);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back(), "Slip");
    const auto last = static_cast<std::int32_t>(listed.size() - 1);
    EXPECT_TRUE(chosen.IsCustomItem(last));
    EXPECT_FALSE(chosen.IsCustomItem(0));
    EXPECT_EQ(chosen.GetChoiceString(last, 0), "Slip");

    // The list offers the value set last first; an empty text sets Letter, which the settings
    // keep.
    chosen.SetAscii("Slip");
    EXPECT_EQ(chosen.GetChoice()->GetAsciiDefault(), "Slip");
    chosen.SetAscii("");
    EXPECT_EQ(chosen.sdk::SDKTagAsciiC::GetAscii(), "Letter - 8.5 x 11 in");
    EXPECT_EQ(model::PixProfileC::GetPixProfileString(
                  sdk::SDKDriverBaseC::GetModuleBaseName().c_str(), "DefaultPageSize", "", 260),
              "Letter - 8.5 x 11 in");

    // Without a store: the model's sizes that fit (this rig's table gives Letter alone), then
    // the scanner's maximum.
    Rig empty;
    ASSERT_EQ(::RegDeleteTreeA(HKEY_CURRENT_USER, sizes.KeyPath().c_str()), ERROR_SUCCESS);
    EXPECT_EQ(Texts(empty.Tags().m_DefaultPageSize),
              (std::vector<std::string>{"Letter - 8.5 x 11 in", "Scanner's Maximum"}));
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyA(HKEY_CURRENT_USER, sizes.KeyPath().c_str(), &key), ERROR_SUCCESS);
    ::RegCloseKey(key);
    EXPECT_EQ(sizes.ResetPageSizes(), 0);
}
