#include "tags/InternalTags.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sdk/Errors.h"
#include "sdk/Isis.h"
#include "tags/DropOutTags.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::uint16_t kTextEnhanceContrastExtendedId = 259;
/// The longest caption that a host's dialog request may give.
constexpr std::size_t kTitleLimit = 1024;

bool Accessible(const void* address, std::size_t size, DWORD rights) {
    if (!address) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    // A range that would run past the top of the address space is no range of the host's.
    if (size > UINTPTR_MAX - start) return false;
    const std::uintptr_t end = start + size;
    for (std::uintptr_t p = start; p < end;) {
        MEMORY_BASIC_INFORMATION info{};
        if (::VirtualQuery(reinterpret_cast<const void*>(p), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(info.Protect & rights))
            return false;
        const std::uintptr_t next =
            reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (next <= p) return false;
        p = next;
    }
    return true;
}

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

/// The caller's buffer of a request, checked for `size` bytes; -4501 when it cannot take them.
template <typename T>
T* Buffer(std::uint32_t data, std::size_t size = sizeof(T)) {
    void* address = AddressOf(static_cast<std::int32_t>(data));
    if (!WritableBytes(address, size)) throw sdk::PIX_ERR_PARAM;
    return static_cast<T*>(address);
}

template <typename T>
void Answer(std::uint32_t data, T value) {
    std::memcpy(Buffer<T>(data), &value, sizeof value);
}

void AnswerRational(std::uint32_t data, sdk::SDKRatC value) {
    const std::int32_t pair[2] = {value.Numerator(), value.Denominator()};
    std::memcpy(Buffer<std::int32_t>(data, sizeof pair), pair, sizeof pair);
}

void AnswerText(std::uint32_t data, const std::string& text, std::size_t room) {
    if (room == 0) return;
    char* out = Buffer<char>(data, room);
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

/// The caller's text of a set, within readable memory.
std::string ReadCallerText(std::uint32_t data) {
    constexpr std::size_t kTextLimit = 65536;
    std::optional<std::string> text =
        ReadableText(AddressOf(static_cast<std::int32_t>(data)), kTextLimit);
    if (!text) throw sdk::PIX_ERR_PARAM;
    return *text;
}

/// The index and the caller's data word of an extended tag request.
struct ExtendedCall {
    std::int32_t index;
    std::uint32_t data;
};

// The extended tag's messages by kind; each answers whether the message was of its kind. `tag`
// finds the request's tag, so that a message of no kind looks up nothing and fails for no tag.

template <typename FindTag>
bool ServeValue(FindTag tag, std::uint32_t message, const ExtendedCall& call) {
    using namespace sdk;
    const auto [index, data] = call;
    switch (message) {
    case PIX_DRV_GET_LONG:
        Answer<std::int32_t>(data, tag().GetLong(index));
        return true;
    case PIX_DRV_GET_RATIONAL:
        AnswerRational(data, tag().GetRational(index));
        return true;
    case PIX_DRV_GET_ASCII:
        AnswerText(data, tag().GetAscii(), static_cast<std::size_t>(index));
        return true;
    case PIX_DRV_GET_LENGTH:
        Answer<std::int32_t>(data, tag().GetLength());
        return true;
    case PIX_DRV_GET_TYPE:
        Answer<std::int16_t>(data, static_cast<std::int16_t>(tag().GetType()));
        return true;
    case PIX_DRV_SET_ASCII:
        tag().SetAscii(ReadCallerText(data).c_str());
        return true;
    case PIX_DRV_SET_LONG:
        tag().SetLong(index, static_cast<std::int32_t>(data));
        return true;
    case PIX_DRV_SET_RATIONAL: {
        const auto* pair =
            static_cast<const std::int32_t*>(AddressOf(static_cast<std::int32_t>(data)));
        if (!ReadableBytes(pair, 2 * sizeof(std::int32_t))) throw PIX_ERR_PARAM;
        tag().SetRational(index, SDKRatC(pair[0], pair[1]));
        return true;
    }
    case PIX_DRV_SET_LENGTH:
        tag().SetLength(static_cast<std::int32_t>(data));
        return true;
    default:
        return false;
    }
}

/// Defaults, and the saved value.
template <typename FindTag>
bool ServeDefault(FindTag tag, std::uint32_t message, const ExtendedCall& call) {
    using namespace sdk;
    const auto [index, data] = call;
    switch (message) {
    case PIX_DRV_GET_LONG_DEFAULT:
        Answer<std::int32_t>(data, tag().GetLongDefault(index));
        return true;
    case PIX_DRV_GET_RATIONAL_DEFAULT:
        AnswerRational(data, tag().GetRationalDefault(index));
        return true;
    case PIX_DRV_GET_ASCII_DEFAULT: {
        sdk::SDKTagBaseC& found = tag();
        if (index <= 0) return true;
        std::string text(static_cast<std::size_t>(index), '\0');
        found.GetAsciiDefault(index, text.data());
        AnswerText(data, text.c_str(), static_cast<std::size_t>(index));
        return true;
    }
    case PIX_DRV_GET_LENGTH_DEFAULT:
        Answer<std::int32_t>(data, tag().GetLengthDefault());
        return true;
    case PIX_DRV_SET_DEFAULT:
        tag().SetDefault();
        return true;
    case PIX_DRV_SAVE_VALUE:
        tag().SaveValue();
        return true;
    case PIX_DRV_FLUSH_VALUE:
        tag().FlushValue();
        return true;
    case PIX_DRV_RESTORE_VALUE:
        tag().RestoreValue();
        return true;
    default:
        return false;
    }
}

template <typename FindTag>
bool ServeChoice(FindTag tag, std::uint32_t message, const ExtendedCall& call) {
    using namespace sdk;
    const auto [index, data] = call;
    switch (message) {
    case PIX_DRV_GET_CHOICE_COUNT:
        Answer<std::int16_t>(data, static_cast<std::int16_t>(tag().GetChoice()->GetCount()));
        return true;
    case PIX_DRV_GET_CHOICE_LONG:
        Answer<std::int32_t>(data, tag().GetChoice()->GetLong(index));
        return true;
    case PIX_DRV_GET_CHOICE_RATIONAL:
        AnswerRational(data, tag().GetChoice()->GetRational(index));
        return true;
    case PIX_DRV_GET_CHOICE_ASCII: {
        // The item text goes whole, as the host's own message gives it.
        const std::string text = tag().GetChoice()->GetAscii(index);
        AnswerText(data, text, text.size() + 1);
        return true;
    }
    case PIX_DRV_GET_CHOICE_ASCII_LEN:
        Answer<std::int16_t>(data,
                             static_cast<std::int16_t>(tag().GetChoice()->GetAsciiLen(index)));
        return true;
    case PIX_DRV_GET_CHOICE_FLAGS:
        Answer<std::int32_t>(data, tag().GetChoice()->GetFlags());
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ReadableBytes(const void* address, std::size_t size) {
    return Accessible(address, size, kReadable);
}

bool WritableBytes(void* address, std::size_t size) { return Accessible(address, size, kWritable); }

std::optional<std::string> ReadableText(const void* address, std::size_t limit) {
    const char* p = static_cast<const char*>(address);
    std::string text;
    for (std::size_t n = 0; n <= limit; ++n, ++p) {
        if (!ReadableBytes(p, 1)) return std::nullopt;
        if (*p == '\0') return text;
        text += *p;
    }
    return std::nullopt;
}

// WindowIndexedTags

void WindowIndexedTagsC::CollectWindowIndexedTags() {
    if (m_bFilled) return;
    std::vector<sdk::SDKTagBaseC*> indexed;
    Model().GetWindowIndexedTagList(&indexed, true);
    std::vector<std::int32_t> ids;
    for (sdk::SDKTagBaseC* tag : indexed) ids.push_back(tag->GetTagID() & 0xFFFF);
    if (ids.empty()) ids.push_back(0);
    SDKTagLongC::SetLength(static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        SDKTagLongC::SetLong(static_cast<std::int32_t>(i), ids[i]);
    m_bFilled = true;
}

// DisableTags

bool DisableTagsC::IsEnabledBit(std::int32_t mask) const {
    if (!Driver().m_Dialog.m_bDialogOpen) return true;
    return (GetLong(0) & mask) == 0;
}

// CustomDialog

void CustomDialogC::SetLong(std::int32_t, std::int32_t value) {
    if (value == 0) {
        m_lDialogResult = 0;
        return;
    }
    const auto* request = static_cast<const Request*>(AddressOf(value));
    if (!ReadableBytes(request, sizeof(Request)) || request->size != sizeof(Request) ||
        request->command != kDropOutColor) {
        m_lDialogResult = sdk::PIX_ERR_BADSCANPARAM;
        return;
    }
    HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request->window));
    if (!owner || !::IsWindow(owner)) owner = ::GetActiveWindow();
    DriverTags& t = ModelTags();
    if (!t.m_DropOutRGB.IsEnabled()) return;
    // The caption is the host's text: taken only where it can be read.
    const std::optional<std::string> title =
        ReadableText(AddressOf(static_cast<std::int32_t>(request->caption)), kTitleLimit);
    std::int32_t colour = t.m_DropOutRGB.GetLong(0);
    std::int32_t range = t.m_DropOutRange.GetLong(0);
    m_lDialogResult =
        ShowCustomColorDialog(Model(), owner, title ? title->c_str() : nullptr, colour, range);
    if (m_lDialogResult != 0) return;
    t.m_DropOutRGB.SetLongAll(colour);
    t.m_DropOutRange.SetLongAll(range);
}

// ExtendedTag

std::vector<ExtendedTagC::Entry>& ExtendedTagC::Table() {
    if (!m_bTableFilled) {
        m_bTableFilled = true;
        RegisterExtendedTag(Tag(TagId::TextEnhanceContrastExtended),
                            kTextEnhanceContrastExtendedId);
    }
    return m_Table;
}

void ExtendedTagC::RegisterExtendedTag(sdk::SDKTagBaseC& tag, std::uint16_t id) {
    if (id == 0) return;
    m_Table.push_back({&tag, id});
}

sdk::SDKTagBaseC* ExtendedTagC::FindExtendedTag(std::uint16_t id) {
    for (const Entry& entry : Table())
        if (entry.id == id) return entry.tag;
    return nullptr;
}

sdk::SDKTagBaseC& ExtendedTagC::GetExtendedTag(std::uint16_t id) {
    if (sdk::SDKTagBaseC* tag = FindExtendedTag(id)) return *tag;
    throw sdk::PIX_ERR_NOTAG;
}

void ExtendedTagC::SetLong(std::int32_t, std::int32_t value) {
    auto* request = static_cast<ExtendedTagRequest*>(AddressOf(value));
    // The answer goes into the record, so it must take one.
    if (!WritableBytes(request, sizeof(ExtendedTagRequest))) return;
    request->result = 0;
    try {
        Serve(*request);
    } catch (int code) {
        request->result = static_cast<std::uint32_t>(code & 0xFFFF) << 16 | Driver().m_wSetError;
    }
}

void ExtendedTagC::Serve(ExtendedTagRequest& request) {
    const std::uint32_t message = request.message & 0xFFFF;
    const ExtendedCall call{request.index, request.data};
    // Id 0 addresses the table itself for its count and its entries; for any other message it
    // is an id like the others, which no tag carries.
    if (request.id == 0 && message == sdk::PIX_DRV_GET_LONG) {
        const std::vector<Entry>& table = Table();
        if (call.index >= static_cast<std::int32_t>(table.size())) throw sdk::PIX_ERR_PARAM;
        Answer<std::int32_t>(call.data, table[static_cast<std::size_t>(call.index)].id);
        return;
    }
    if (request.id == 0 && message == sdk::PIX_DRV_GET_LENGTH) {
        Answer<std::int32_t>(call.data, static_cast<std::int32_t>(Table().size()));
        return;
    }
    const auto tag = [this, id = request.id]() -> sdk::SDKTagBaseC& { return GetExtendedTag(id); };
    // A message of none of the kinds is answered with nothing.
    if (ServeValue(tag, message, call) || ServeDefault(tag, message, call)) return;
    ServeChoice(tag, message, call);
}

}  // namespace tags
