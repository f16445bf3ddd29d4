// The barcode-type list tag and the image-processing manager's selected types, kept in step. Type 8
// is the tag's own: the manager never sees it, and the tag keeps it at the end of its list.

#include "sdk/Driver.h"
#include "sdk/engine/IPManager.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagBarcodeTypes = 1692;
constexpr std::int32_t kTypeKeptByTag = 8;

}  // namespace

void SDKDriverBaseC::SetBarcodeTypesToFilter() {
    SDKTagBaseC* tag = FindTagByID(kTagBarcodeTypes);
    if (!tag || !m_pIPManager) return;
    m_pIPManager->ClearBarcodeTypes();
    const std::int32_t length = tag->GetLength();
    for (std::int32_t i = 0; i < length; ++i) {
        const std::int32_t type = tag->GetLong(i);
        if (type != 0 && type != kTypeKeptByTag) m_pIPManager->AddBarcodeType(type);
    }
}

void SDKDriverBaseC::GetBarcodeTypesFromFilter() {
    SDKTagBaseC* tag = FindTagByID(kTagBarcodeTypes);
    if (!tag || !m_pIPManager) return;
    bool heldKept = false;
    for (std::int32_t i = 0; i < tag->GetLength(); ++i)
        if (tag->GetLong(i) == kTypeKeptByTag) heldKept = true;
    if (tag->GetLength() != tag->GetLengthDefault()) tag->SetLength(tag->GetLengthDefault());
    const std::int32_t length = tag->GetLength();
    std::int32_t next = 0;
    // Only as many as the tag holds: with every type selected there is no room left for 8.
    for (const std::int32_t* type = m_pIPManager->SupportedBarcodeTypes(); *type && next < length;
         ++type) {
        if (m_pIPManager->IsBarcodeTypeSelected(*type)) tag->SetLong(next++, *type);
    }
    if (heldKept && next < length) tag->SetLong(next++, kTypeKeptByTag);
    while (next < length) tag->SetLong(next++, 0);
}

}  // namespace sdk
