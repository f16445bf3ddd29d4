#include "tags/BatchTags.h"

#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::uint32_t kPanelOffersPartition = 0x4;
constexpr std::int32_t kJobSepEject = 2;
constexpr std::int32_t kPatchcodeOnly = 0x10000;

constexpr LongItem kPartitions[] = {{0, "None"}, {1, "Auto"}, {2, "Panel"}};
constexpr LongItem kPartitionsEx[] = {
    {0, "None"},
    {1, "Auto"},
    {2, "Panel"},
    {0x10000, "Patchcode"},
    {0x10001, "Auto and Patchcode"},
    {0x10002, "Panel and Patchcode"},
};

sdk::SDKChoicePtrC LongList(std::vector<sdk::SDKLongC> items) {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

}  // namespace

// DetectJobSep

sdk::SDKChoicePtrC DetectJobSepC::GetChoice() const {
    if (ModelTags().m_ScanType.GetEffectiveScanType(0) == 2)
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
    return LongList({0, kJobSepEject});
}

void DetectJobSepC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    if (now == old) return;
    SettingChanged(Model());
    DriverTags& t = ModelTags();
    if (now != 0 && t.m_TagBatchPartitionEx.GetLong(0) == 0)
        t.m_TagBatchPartitionEx.SetLongAll(kPatchcodeOnly);
}

// the scan wait

bool TagScanWaitC::IsEnabled() const {
    return Caps().m_bScanWaitAvailable && ModelTags().m_ManualFeedEx.GetLong(0) == 3;
}

sdk::SDKChoicePtrC TagScanWaitC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceRangeC(c.m_lScanWaitMin, c.m_lScanWaitMax, 1, c.m_lScanWaitDefault));
}

std::string TagScanWaitC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return RangeTagC::GetChoiceString(item, mask);
    return LocalFormat(*this, "%d sec", GetChoice()->GetLong(item).operator std::int32_t());
}

bool TagScanWaitDlgC::IsEnabled() const {
    DriverTags& t = ModelTags();
    return t.m_TagScanWait.IsEnabled() && t.m_DocumentPlace.GetLong(0) != 1;
}

// the batch partition

bool TagBatchPartitionC::PanelPartition() const {
    return Caps().m_bPanelPartitionAvailable &&
           (ModelTags().m_PanelMode.IsEnabled() || (Caps().m_dwPanelFlags & kPanelOffersPartition));
}

bool TagBatchPartitionC::AutoPartition() const {
    DriverTags& t = ModelTags();
    return Caps().m_bAutoPartitionAvailable && t.m_NotSeparateButton.GetLong(0) != 1 &&
           t.m_DocumentPlace.GetLong(0) != 1;
}

bool TagBatchPartitionC::IsEnabled() const {
    if (!PanelPartition() && !AutoPartition()) return false;
    return ModelTags().m_ManualFeedEx.GetLong(0) != 0;
}

sdk::SDKChoicePtrC TagBatchPartitionC::GetChoice() const {
    std::vector<sdk::SDKLongC> items{0};
    if (AutoPartition()) items.emplace_back(1);
    if (PanelPartition()) items.emplace_back(2);
    return LongList(std::move(items));
}

std::string TagBatchPartitionC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kPartitions, GetChoice()->GetLong(item));
}

void TagBatchPartitionC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    sdk::SDKTagBaseC& jobSep = ModelTags().m_DetectJobSep;
    if (now == 0) {
        jobSep.SetLong(element, 0);
    } else if ((now == 1 || now == 2) && jobSep.GetLong(element) == 0) {
        jobSep.SetLong(element, kJobSepEject);
    }
    SettingChanged(Model());
}

std::string TagBatchPartitionExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kPartitionsEx, GetChoice()->GetLong(item));
}

}  // namespace tags
