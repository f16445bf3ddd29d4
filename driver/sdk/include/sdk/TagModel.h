#pragma once
// The part of the driver that the tag model needs: the tag table, the scan-copy switch, the bulk
// flag and the Window tag. SDKDriverBaseC derives from it; the portable tests use it alone.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sdk {

class SDKTagBaseC;

inline constexpr std::uint16_t kTagWindow = 1690;
inline constexpr std::uint16_t kTagSubWindow = 1709;
inline constexpr std::uint16_t kTagScannerID = 1290;
inline constexpr std::uint16_t kTagConfig1 = 1537;

class SDKTagModelC {
public:
    /// One entry of the tag table. The id is 0 until the driver fixes it up.
    struct TagEntry {
        SDKTagBaseC* tag;
        std::uint16_t id;
    };

    SDKTagModelC() = default;
    SDKTagModelC(const SDKTagModelC&) = delete;
    SDKTagModelC& operator=(const SDKTagModelC&) = delete;
    virtual ~SDKTagModelC() = default;

    /// Called by every tag's constructor, in member order.
    void AddTag(SDKTagBaseC* tag);
    std::span<TagEntry> Tags() { return m_Tags; }
    std::span<const TagEntry> Tags() const { return m_Tags; }

    /// -4502 when no entry has that id. Looks first at the index that the last lookup of any
    /// driver found.
    SDKTagBaseC& GetTagByID(std::uint16_t id) const;
    SDKTagBaseC* FindTagByID(std::uint16_t id) const;
    /// Without regard to case; -4502 / none when there is no such tag.
    SDKTagBaseC& GetTagByName(const char* name) const;
    SDKTagBaseC* FindTagByName(const char* name) const;
    /// Sorts the table's names for the lookups by name, once every tag is built; a tag added
    /// later sends them back to the walk through the table until this runs again.
    void IndexTagNames();

    /// True on the thread that runs the scan.
    bool InScanThread() const { return m_dwScanThreadId.load() == CurrentThreadId(); }
    /// The scan thread reads the frozen copies while this holds.
    bool UseScanCopy() const { return m_bScanActive.load() && InScanThread(); }
    /// A scan's frozen copy of the values is in force.
    bool ScanCopyActive() const { return m_bScanActive.load(); }
    /// A scan is running (the dialogs disable their controls meanwhile).
    bool IsScanActive() const { return m_bScanActive.load(); }
    /// The preview button's host scanned on its own: no scan of the driver runs any more.
    void ClearScanActive() { m_bScanActive = false; }
    /// Makes `id` the scan thread's id and answers the one before (the dialogs' panel timer reads
    /// the panel as if it were the scan thread).
    std::uint32_t ExchangeScanThreadId(std::uint32_t id) { return m_dwScanThreadId.exchange(id); }
    virtual std::uint32_t CurrentThreadId() const;

    /// Whether the calling thread is saving, restoring or defaulting all tags at once. Another
    /// thread's bulk work does not count, so a host's set-default leaves a scan's reads alone.
    bool AllTags() const;
    /// Raises the bulk flag for the calling thread for its scope.
    class AllTagsScope {
    public:
        explicit AllTagsScope(const SDKTagModelC& model);
        ~AllTagsScope();
        AllTagsScope(const AllTagsScope&) = delete;
        AllTagsScope& operator=(const AllTagsScope&) = delete;

    private:
        const SDKTagModelC& m_model;
    };

    /// The "Window" tag, once the driver start has found it.
    SDKTagBaseC* WindowTag() const { return m_pWindow; }
    void SetWindowTag(SDKTagBaseC* window) { m_pWindow = window; }

    void SuspendTagCaches();
    void ResumeTagCaches();
    bool TagCachesOn() const { return m_bTagCaches; }

    /// CopyValues / FreeCopy on every tag, in table order.
    void CopyTagsForScan();
    void FreeTagsForScan();

    /// The translation of a text of the driver, or the text itself.
    virtual std::string Localize(const std::string& text) { return text; }

protected:
    std::vector<TagEntry> m_Tags;
    std::vector<std::size_t> m_NameOrder;  // positions in m_Tags by name, case aside, then position
    std::atomic<std::uint32_t> m_dwScanThreadId{0};
    std::atomic<bool> m_bScanActive{false};
    SDKTagBaseC* m_pWindow = nullptr;
    bool m_bTagCaches = false;
};

/// Case-blind comparison of two ASCII texts.
bool EqualNoCase(const char* a, const char* b);

}  // namespace sdk
