#pragma once
// Job separation, scan wait, batch partition and page counter tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using JobSepDetectedC = ListTagC<TagId::JobSepDetected, kOffOn, 0, 0, sdk::SDKTagJobSepDetectedC>;

/// DetectJobSep: "Eject Separator" where the feeder scans; a change without a batch partition
/// takes the partition's "None" and so falls back to 0.
class DetectJobSepC : public ModelTagC<sdk::SDKTagDetectJobSepC, TagId::DetectJobSep> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }
};

/// TagScanWait: seconds between the paper and the scan in automatic feeding.
class TagScanWaitC : public RangeTagC<TagId::TagScanWait, 0, 60, 1, 0, 0> {
public:
    using RangeTagC::RangeTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
};

/// TagScanWaitDlg: TagScanWait for the dialogs, not on the flatbed.
class TagScanWaitDlgC : public TagViewC<TagId::TagScanWaitDlg, TagId::TagScanWait> {
public:
    using TagViewC::TagViewC;
    bool IsEnabled() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        return Viewed().GetChoiceString(item, mask);
    }
};

/// TagBatchPartition: 0 none, 1 automatic, 2 by the panel's key, in panel or automatic feeding.
class TagBatchPartitionC : public ModelTagC<sdk::SDKTagLongC, TagId::TagBatchPartition> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }

private:
    bool PanelPartition() const;
    bool AutoPartition() const;
};

/// AutoNewFile: TagBatchPartition under the host's number, with number texts.
class AutoNewFileC : public TagViewC<TagId::AutoNewFile, TagId::TagBatchPartition> {
public:
    using TagViewC::TagViewC;
    std::int32_t GetDisabledValue() const override { return Viewed().GetDisabledLong(); }
};

/// TagBatchPartitionEx: TagBatchPartition in the low 16 bits, for the dialogs, with texts that
/// also name the patch-code separation of the high bits.
class TagBatchPartitionExC
    : public TagViewC<TagId::TagBatchPartitionEx, TagId::TagBatchPartition, 0xFFFF> {
public:
    using TagViewC::TagViewC;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// The page counters: the value last set, the same on every thread.
template <TagId kId>
class PageCountTagC : public RangeTagC<kId, 0, 2147483647, 1, 0, 0> {
public:
    using RangeTagC<kId, 0, 2147483647, 1, 0, 0>::RangeTagC;
    std::int32_t GetLong(std::int32_t) const override { return m_lCountValue; }
    void SetLong(std::int32_t element, std::int32_t value) override {
        sdk::SDKTagLongC::SetLong(element, value);
        m_lCountValue = sdk::SDKTagLongC::GetLong(element);
    }

private:
    std::int32_t m_lCountValue = 0;
};

using TagScannedPageCountC = PageCountTagC<TagId::TagScannedPageCount>;
using TagFeedCountC = PageCountTagC<TagId::TagFeedCount>;

}  // namespace tags
