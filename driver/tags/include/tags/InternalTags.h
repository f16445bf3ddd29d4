#pragma once
// Driver-internal tags: channels between the driver and its hosts rather than scan settings.
// Three are commands whose set carries the address of a request record in the caller's process;
// a record is used only once its memory is known to be readable (and writable, where answered).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// The address that a 32-bit tag value carries.
inline void* AddressOf(std::int32_t value) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

/// Whether `size` bytes at `address` can be read (or also written).
bool ReadableBytes(const void* address, std::size_t size);
bool WritableBytes(void* address, std::size_t size);
/// The terminated text at `address`, read no further than readable memory and `limit` characters;
/// none when it is not there.
std::optional<std::string> ReadableText(const void* address, std::size_t limit);

/// WindowIndexedTags: the identifiers of the tags indexed by Window, collected once at the start.
class WindowIndexedTagsC : public ModelTagC<sdk::SDKTagLongC, TagId::WindowIndexedTags> {
public:
    using ModelTagC::ModelTagC;
    void SetLong(std::int32_t element, std::int32_t value) override {
        if (!m_bFilled) SDKTagLongC::SetLong(element, value);
    }
    void SetLength(std::int32_t length) override {
        if (!m_bFilled) SDKTagLongC::SetLength(length);
    }
    void CollectWindowIndexedTags();

private:
    bool m_bFilled = false;
};

/// The DisableTags bits of the settings they grey.
inline constexpr std::int32_t kDisableModeEx = 0x1;
inline constexpr std::int32_t kDisableColorEffect = 0x4;

/// DisableTags: settings that a host switches off while a driver dialog is open; a dialog that is
/// open keeps the bits as they are.
class DisableTagsC : public ModelTagC<sdk::SDKTagLongC, TagId::DisableTags> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        if (!Driver().m_Dialog.m_bDialogOpen) SDKTagLongC::SetLong(element, value);
    }
    /// False while a dialog is open and the value holds one of the mask's bits.
    bool IsEnabledBit(std::int32_t mask) const;
};

/// CustomDialog: a set with the address of a request record runs a dialog of the driver; a read
/// gives the last command's result.
class CustomDialogC : public ModelTagC<sdk::SDKTagLongC, TagId::CustomDialog> {
public:
    using ModelTagC::ModelTagC;
    /// The caller's request: its size (20), the parent window, the caption and the command.
    struct Request {
        std::uint32_t size;
        std::uint32_t window;
        std::uint32_t caption;
        std::uint32_t command;
        std::uint32_t reserved;
    };
    static_assert(sizeof(Request) == 20);
    static constexpr std::uint32_t kDropOutColor = 1;

    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    std::int32_t GetLong(std::int32_t) const override { return m_lDialogResult; }
    void SetLong(std::int32_t element, std::int32_t value) override;

private:
    std::int32_t m_lDialogResult = 0;
};

/// E_DocumentTag: a document mode, available only while the model data offers it (this model
/// never does).
class E_DocumentTagC : public ListTagC<TagId::E_DocumentTag, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Members().m_bEDocumentAvailable; }
};

/// ExtendedTag: a set with the address of a tag request carries out one tag message on a tag of
/// the driver's table of extended tags; errors go to the request's result.
/// The caller's request to ExtendedTag: a tag message, its tag and index, a value or buffer, the
/// result.
struct ExtendedTagRequest {
    std::uint32_t message;
    std::uint16_t id;
    std::uint16_t index;
    std::uint32_t data;
    std::uint32_t result;
};
static_assert(sizeof(ExtendedTagRequest) == 16);

class ExtendedTagC : public ModelTagC<sdk::SDKTagLongC, TagId::ExtendedTag> {
public:
    using ModelTagC::ModelTagC;

    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    std::int32_t GetLong(std::int32_t) const override { return 0; }
    void SetLong(std::int32_t element, std::int32_t value) override;

    /// Enters a tag that only this channel reaches; an identifier of 0 is ignored.
    void RegisterExtendedTag(sdk::SDKTagBaseC& tag, std::uint16_t id);
    /// The first tag entered under `id`, or null.
    sdk::SDKTagBaseC* FindExtendedTag(std::uint16_t id);
    /// The tag entered under `id`; throws -4502 for none.
    sdk::SDKTagBaseC& GetExtendedTag(std::uint16_t id);

private:
    struct Entry {
        sdk::SDKTagBaseC* tag;
        std::uint16_t id;
    };
    void Serve(ExtendedTagRequest& request);
    std::vector<Entry>& Table();

    std::vector<Entry> m_Table;
    bool m_bTableFilled = false;
};

}  // namespace tags
