// The barcode-type list tag against the image-processing manager's selected types.

#include <gtest/gtest.h>

#include <vector>

#include "EngineRig.h"
#include "sdk/engine/IPManager.h"

using namespace enginetest;

namespace {

std::vector<std::int32_t> Elements(SDKTagBaseC& tag) {
    std::vector<std::int32_t> values;
    for (std::int32_t i = 0; i < tag.GetLength(); ++i) values.push_back(tag.GetLong(i));
    return values;
}

std::vector<std::int32_t> Selected(const CIPManager& manager) {
    std::vector<std::int32_t> values;
    for (const std::int32_t* type = manager.SupportedBarcodeTypes(); *type; ++type)
        if (manager.IsBarcodeTypeSelected(*type)) values.push_back(*type);
    return values;
}

}  // namespace

TEST(BarcodeTypes, TheTagAndTheManagerAgree) {
    Rig rig;
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    ASSERT_NE(d.m_pIPManager, nullptr);
    CIPManager& manager = *d.m_pIPManager;
    SDKTagBaseC& tag = d.GetTagByID(1692);
    ASSERT_EQ(tag.GetLength(), 20);

    // To the manager: every nonzero element but 8, in element order.
    manager.AddBarcodeType(2);  // cleared first
    tag.SetLong(0, 31);
    tag.SetLong(1, 8);
    tag.SetLong(3, 4);
    d.SetBarcodeTypesToFilter();
    EXPECT_EQ(manager.BarcodeTypeCount(), 2);
    EXPECT_EQ(Selected(manager), (std::vector<std::int32_t>{4, 31}));

    // Back into the tag, in the manager's order, 8 last; a changed length goes back to default.
    tag.SetLength(3);
    d.GetBarcodeTypesFromFilter();
    std::vector<std::int32_t> expected(20, 0);
    expected[0] = 4;
    expected[1] = 31;
    expected[2] = 8;
    EXPECT_EQ(Elements(tag), expected);

    // The reduced set ends before 31, and the tag then has a place for each of its 11 types;
    // every type selected leaves no room for 8.
    manager.SetFlag(true);
    d.GetBarcodeTypesFromFilter();
    std::vector<std::int32_t> reduced(11, 0);
    reduced[0] = 4;
    reduced[1] = 8;
    EXPECT_EQ(Elements(tag), reduced);
    manager.SetFlag(false);
    manager.ClearBarcodeTypes();
    std::vector<std::int32_t> all;
    for (const std::int32_t* type = manager.SupportedBarcodeTypes(); *type; ++type) {
        manager.AddBarcodeType(*type);
        all.push_back(*type);
    }
    tag.SetLong(0, 8);
    d.GetBarcodeTypesFromFilter();
    EXPECT_EQ(Elements(tag), all);
}
