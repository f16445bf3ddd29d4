#include <gtest/gtest.h>

#include <cstdint>

#include "TagRig.h"
#include "sdk/Isis.h"

using namespace tagtest;

namespace {

/// The address of a record as a 32-bit tag value, or none where it does not fit.
template <typename T>
std::optional<std::int32_t> Address(T* record) {
    const auto address = reinterpret_cast<std::uintptr_t>(record);
    if (address > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(address);
}

}  // namespace

TEST(WindowIndexedTags, ListsTheIndexedTagsOnceAndKeepsThem) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_WindowIndexedTags.CollectWindowIndexedTags();
    std::vector<std::int32_t> expected;
    for (const auto& entry : rig.Driver().Tags())
        if (entry.tag->GetTagID() != 0 && entry.tag->IsWindowIndexed())
            expected.push_back(entry.tag->GetTagID());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(t.m_WindowIndexedTags.GetLength(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(t.m_WindowIndexedTags.GetLong(static_cast<std::int32_t>(i)), expected[i]);
    t.m_WindowIndexedTags.SetLong(0, 7);
    t.m_WindowIndexedTags.SetLength(1);
    EXPECT_EQ(t.m_WindowIndexedTags.GetLong(0), expected[0]);
}

TEST(DisableTags, HoldsWhileADialogIsOpenAndGreysOnlyThere) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_DisableTags.SetLong(0, tags::kDisableModeEx);
    EXPECT_TRUE(t.m_DisableTags.IsEnabledBit(tags::kDisableModeEx));
    d.m_Dialog.m_bDialogOpen = true;
    EXPECT_FALSE(t.m_DisableTags.IsEnabledBit(tags::kDisableModeEx));
    EXPECT_TRUE(t.m_DisableTags.IsEnabledBit(tags::kDisableColorEffect));
    t.m_DisableTags.SetLong(0, 0);
    EXPECT_EQ(t.m_DisableTags.GetLong(0), tags::kDisableModeEx);
    d.m_Dialog.m_bDialogOpen = false;
}

TEST(CustomDialog, RefusesARequestItCannotRead) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_CustomDialog.SetLong(0, 0);
    EXPECT_EQ(t.m_CustomDialog.GetLong(0), 0);
    static tags::CustomDialogC::Request shortRecord{16, 0, 0, 1, 0};
    static tags::CustomDialogC::Request otherCommand{20, 0, 0, 2, 0};
    for (tags::CustomDialogC::Request* request : {&shortRecord, &otherCommand}) {
        const std::optional<std::int32_t> address = Address(request);
        if (!address) GTEST_SKIP() << "the record lies above 4 GiB";
        t.m_CustomDialog.SetLong(0, 0);
        t.m_CustomDialog.SetLong(0, *address);
        EXPECT_EQ(t.m_CustomDialog.GetLong(0), -4408);
    }
    // Nothing readable there, and a record that would run past the top of the address space.
    for (const std::int32_t nowhere : {16, -1, -8}) {
        t.m_CustomDialog.SetLong(0, 0);
        t.m_CustomDialog.SetLong(0, nowhere);
        EXPECT_EQ(t.m_CustomDialog.GetLong(0), -4408) << nowhere;
        t.m_ExtendedTag.SetLong(0, nowhere);  // ignored like any record it cannot write
    }
}

TEST(ExtendedTag, ServesTagMessagesOnItsOwnTableAndAnswersErrorsInTheRecord) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    using Request = tags::ExtendedTagRequest;
    static std::int32_t value = 0;
    static Request request{};
    const std::optional<std::int32_t> address = Address(&request);
    const std::optional<std::int32_t> buffer = Address(&value);
    if (!address || !buffer) GTEST_SKIP() << "the records lie above 4 GiB";
    const auto data = static_cast<std::uint32_t>(*buffer);
    rig.Driver().m_wSetError = 0;
    const struct {
        std::uint32_t message;
        std::uint16_t id, index;
        std::uint32_t data;
        std::uint32_t result;
    } cases[] = {
        {sdk::PIX_DRV_GET_LENGTH, 0, 0, data, 0},          // the table's size
        {sdk::PIX_DRV_GET_LONG, 0, 0, data, 0},            // its first number
        {sdk::PIX_DRV_GET_LONG, 0, 5, data, 0xEE6B0000u},  // -4501 past the end
        // For any other message id 0 is an id that no tag carries: -4502.
        {sdk::PIX_DRV_SET_LONG, 0, 0, 3, 0xEE6A0000u},
        {sdk::PIX_DRV_GET_TYPE, 0, 0, data, 0xEE6A0000u},
        {sdk::PIX_DRV_GET_LONG, 1234, 0, data, 0xEE6A0000u},  // -4502 not in the table
        {sdk::PIX_DRV_GET_LONG, 259, 0, 0, 0xEE6B0000u},      // -4501 no buffer
        {sdk::PIX_DRV_SET_LONG, 259, 0, 3, 0},
        // A message that is no tag message is ignored, whatever tag it names.
        {0x0999, 1234, 0, data, 0},
        {0x0999, 0, 0, data, 0},
    };
    for (const auto& c : cases) {
        value = -7;
        request = {c.message, c.id, c.index, c.data, 0xFFFFFFFF};
        t.m_ExtendedTag.SetLong(0, *address);
        EXPECT_EQ(request.result, c.result) << c.message << " " << c.id;
    }
    EXPECT_EQ(t.m_ExtendedTag.GetLong(0), 0);
    request = {sdk::PIX_DRV_GET_LONG, 0, 0, data, 0};
    t.m_ExtendedTag.SetLong(0, *address);
    EXPECT_EQ(value, 259);
    request = {sdk::PIX_DRV_GET_LENGTH, 0, 0, data, 0};
    t.m_ExtendedTag.SetLong(0, *address);
    EXPECT_EQ(value, 1);  // one tag in the table
    // A text read of room 1 takes the terminator alone.
    static char text[8] = "xxxxxxx";
    const std::optional<std::int32_t> textAddress = Address(text);
    ASSERT_TRUE(textAddress);
    request = {sdk::PIX_DRV_GET_ASCII, 259, 1, static_cast<std::uint32_t>(*textAddress), 0};
    t.m_ExtendedTag.SetLong(0, *address);
    EXPECT_EQ(request.result, 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(text[1], 'x');
    // The error word that the host last set goes in the low half.
    rig.Driver().m_wSetError = 0x12;
    request = {sdk::PIX_DRV_GET_LONG, 1234, 0, data, 0};
    t.m_ExtendedTag.SetLong(0, *address);
    EXPECT_EQ(request.result, 0xEE6A0012u);
    // A record that cannot be read or written is left alone.
    t.m_ExtendedTag.SetLong(0, 16);
}
