#pragma once
// The driver's list of tag pointers that the settings code consults (a tag on it would be stored
// escaped), and the holder of a loaded library's handle. Nothing adds a tag to the list here, so
// it stays empty.

#include <windows.h>

#include <cstdint>

namespace sdk {
class SDKTagBaseC;
}

namespace model {

class SDKDriverC;

struct TagPointerNode {
    TagPointerNode* previous = nullptr;
    TagPointerNode* next = nullptr;
    sdk::SDKTagBaseC* tag = nullptr;
    /// A new node linked behind this one.
    TagPointerNode* AppendAfter();
    /// Links the neighbours to each other and frees the node.
    void Unlink();
};

class TagPointerList {
public:
    TagPointerList() { Reset(); }
    virtual ~TagPointerList() { RemoveAll(); }
    TagPointerList(const TagPointerList&) = delete;
    TagPointerList& operator=(const TagPointerList&) = delete;

    virtual std::int32_t GetCount() const { return m_lCount; }
    virtual bool IsEmpty() const { return GetCount() == 0; }

    /// Head, tail and count to none and 0; frees nothing.
    void Reset();
    /// Answers the tag; when no node can be had the list stays as it was.
    sdk::SDKTagBaseC* AddTail(sdk::SDKTagBaseC* tag);
    /// The position of the first node holding `tag`, counted from `start`; -1 when none.
    std::int32_t Find(const sdk::SDKTagBaseC* tag, std::int32_t start) const;
    void RemoveNode(TagPointerNode* node);
    void RemoveAll();
    TagPointerNode* GetHead() const { return m_pHead; }
    TagPointerNode* GetTail() const { return m_pTail; }

    SDKDriverC* m_pOwner = nullptr;

private:
    TagPointerNode* StartList();

    TagPointerNode* m_pHead = nullptr;
    TagPointerNode* m_pTail = nullptr;
    std::int32_t m_lCount = 0;
};

/// One library handle, none at first; Free leaves the handle as it was.
class ModuleHandleHolder {
public:
    void Clear() { m_hModule = nullptr; }
    void Set(HMODULE module) { m_hModule = module; }
    HMODULE Get() const { return m_hModule; }
    void Free() {
        if (m_hModule) ::FreeLibrary(m_hModule);
    }

private:
    HMODULE m_hModule = nullptr;
};

}  // namespace model
