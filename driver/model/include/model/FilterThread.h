#pragma once
// What the model filter thread passes between its steps.

#include <cstdint>

#include "sdk/Messages.h"

namespace model {

/// Internal tags: messages of the driver's own that no application sees.
inline constexpr std::uint16_t kTagProcessThisPage = 2099;
inline constexpr std::uint16_t kTagMessagePointer = 2157;
inline constexpr std::uint16_t kTagFilterSetList = 2159;
inline constexpr std::uint16_t kTagParameterRecord = 2169;
inline constexpr std::uint16_t kTagHoldJobSep = 2180;
inline constexpr std::uint16_t kTagJobSepDetected = 1448;

/// A tag message that carries another message to the filter thread, which parks it until the
/// window is done. It owns the carried message until that is taken out.
class VlmMsgPointerC : public sdk::SDKMsgTagLongC {
public:
    explicit VlmMsgPointerC(sdk::SDKMsgC* carried)
        : SDKMsgTagLongC(kTagMessagePointer, 0), m_pMessage(carried) {}
    ~VlmMsgPointerC() override { delete m_pMessage; }
    sdk::SDKMsgC* Take() {
        sdk::SDKMsgC* carried = m_pMessage;
        m_pMessage = nullptr;
        return carried;
    }
    const sdk::SDKMsgC* Carried() const { return m_pMessage; }

private:
    sdk::SDKMsgC* m_pMessage;
};

/// A parameter record that travels with a page (tag 2169): its kind says how it is freed.
struct ParameterRecordMessage : sdk::SDKMsgTagLongC {
    enum Kind : std::int32_t { kForwardTags = 1, kAddonParameters = 2, kDeskewParameters = 3 };
    ParameterRecordMessage(Kind kind, void* record, void (*release)(void*))
        : SDKMsgTagLongC(kTagParameterRecord, kind), m_pRecord(record), m_pRelease(release) {}
    ~ParameterRecordMessage() override {
        if (m_pRecord && m_pRelease) m_pRelease(m_pRecord);
    }
    void* m_pRecord;
    void (*m_pRelease)(void*);
};

/// The page's filter parameter sets (tag 2159), owned by the message until the thread takes them.
struct FilterSetMessage : sdk::SDKMsgTagLongC {
    FilterSetMessage(void* sets, void (*release)(void*))
        : SDKMsgTagLongC(kTagFilterSetList, 0), m_pSets(sets), m_pRelease(release) {}
    ~FilterSetMessage() override {
        if (m_pSets && m_pRelease) m_pRelease(m_pSets);
    }
    void* Take() {
        void* sets = m_pSets;
        m_pSets = nullptr;
        return sets;
    }
    void* m_pSets;
    void (*m_pRelease)(void*);
};

bool IsTagLong(const sdk::SDKMsgC* message, std::uint16_t tag);
/// A batch's end: an error other than a batch separator, or the scan's end.
bool IsEndOfScanMessage(const sdk::SDKMsgC* message);
/// The filter thread's message tests; each is false for no message.
bool IsProcessThisPageTag(const sdk::SDKMsgC* message);  // tag 2099 with a non-zero value
bool IsNextPageMessage(const sdk::SDKMsgC* message);
bool IsWindowDoneMessage(const sdk::SDKMsgC* message);
bool IsWindowStartMessage(const sdk::SDKMsgC* message);
bool IsDataMessage(const sdk::SDKMsgC* message);

}  // namespace model
