#pragma once
// Small tags for the tag model's tests: a name, an id, a choice and optional Window indexing.

#include <functional>

#include "sdk/TagModel.h"
#include "sdk/Tags.h"

namespace sdktest {

inline const char* const kWindowIndex[] = {"Window"};

class LongTag : public sdk::SDKTagLongC {
public:
    using ChoiceFn = std::function<sdk::SDKChoiceBaseC*(const LongTag&)>;
    LongTag(sdk::SDKTagModelC& model, const char* name, std::uint16_t id, ChoiceFn choice,
            bool windowIndexed = false)
        : SDKTagLongC(model),
          m_name(name),
          m_id(id),
          m_choice(std::move(choice)),
          m_windowIndexed(windowIndexed) {}
    const char* GetName() const override { return m_name; }
    std::uint16_t GetTagID() const override { return m_id; }
    sdk::SDKChoicePtrC GetChoice() const override {
        return m_choice ? sdk::SDKChoicePtrC(m_choice(*this)) : SDKTagLongC::GetChoice();
    }
    std::span<const char* const> GetIndexTags() const override {
        if (m_windowIndexed) return kWindowIndex;
        return {};
    }
    bool IsEnabled() const override { return m_enabled; }
    std::int32_t GetDisabledValue() const override { return -99; }
    bool m_enabled = true;

private:
    const char* m_name;
    std::uint16_t m_id;
    ChoiceFn m_choice;
    bool m_windowIndexed;
};

inline LongTag::ChoiceFn Range(std::int32_t min, std::int32_t max, std::int32_t step,
                               std::int32_t def) {
    return [=](const LongTag&) { return new sdk::SDKChoiceRangeC(min, max, step, def); };
}

/// A model with a Window tag (windows -1 to 2) that the test drives from one thread.
class Model : public sdk::SDKTagModelC {
public:
    Model() : window(*this, "Window", sdk::kTagWindow, Range(-1, 2, 1, 0)) {}
    /// Initialises every tag, fixes the ids, defaults them (the driver start in short).
    void Start() {
        SetWindowTag(&window);
        for (auto& entry : m_Tags) {
            entry.tag->Initialize();
            entry.id = entry.tag->GetTagID();
        }
        for (auto& entry : m_Tags) entry.tag->SetDefault();
    }
    /// Pretends the calling thread is the scan thread with the copies made.
    void BeginScan() {
        CopyTagsForScan();
        m_dwScanThreadId = CurrentThreadId();
        m_bScanActive = true;
    }
    void EndScan() {
        m_bScanActive = false;
        m_dwScanThreadId = 0;
        FreeTagsForScan();
    }
    LongTag window;
};

}  // namespace sdktest
