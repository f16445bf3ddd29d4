#include "sdk/TagModel.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

#include "sdk/Errors.h"
#include "sdk/Tags.h"

namespace sdk {
namespace {

// The index of the last successful lookup by id, shared by every driver of the module. Only a hint:
// it is checked against the table it is used on.
std::atomic<std::size_t> g_lastTagIndex{0};

/// The bulk flag of each driver that the calling thread raised, with its depth. A plain table: a
/// thread-local object with a destructor is destroyed after its storage is gone when a thread of
/// this module ends, and would free a stale pointer.
struct BulkFlag {
    const SDKTagModelC* model;
    int depth;
};
constexpr int kMaxBulkFlags = 16;
thread_local BulkFlag t_allTags[kMaxBulkFlags] = {};
thread_local int t_allTagsCount = 0;
static_assert(std::is_trivially_destructible_v<BulkFlag>);

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// Orders texts as EqualNoCase tells them apart: negative, 0 or positive.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(Lower(*a));
        const auto y = static_cast<unsigned char>(Lower(*b));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

}  // namespace

bool EqualNoCase(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return false;
    }
    return *a == *b;
}

void SDKTagModelC::AddTag(SDKTagBaseC* tag) { m_Tags.push_back({tag, 0}); }

SDKTagBaseC* SDKTagModelC::FindTagByID(std::uint16_t id) const {
    const std::size_t hint = g_lastTagIndex.load(std::memory_order_relaxed);
    if (hint < m_Tags.size() && m_Tags[hint].id == id) return m_Tags[hint].tag;
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (m_Tags[i].id == id) {
            g_lastTagIndex.store(i, std::memory_order_relaxed);
            return m_Tags[i].tag;
        }
    }
    return nullptr;
}

SDKTagBaseC& SDKTagModelC::GetTagByID(std::uint16_t id) const {
    SDKTagBaseC* tag = id == 0 ? nullptr : FindTagByID(id);
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

SDKTagBaseC* SDKTagModelC::FindTagByName(const char* name) const {
    if (name && m_NameOrder.size() == m_Tags.size()) {
        const auto at =
            std::lower_bound(m_NameOrder.begin(), m_NameOrder.end(), name,
                             [this](std::size_t position, const char* key) {
                                 return CompareNoCase(m_Tags[position].tag->GetName(), key) < 0;
                             });
        if (at != m_NameOrder.end() && CompareNoCase(m_Tags[*at].tag->GetName(), name) == 0)
            return m_Tags[*at].tag;
        return nullptr;
    }
    for (const TagEntry& entry : m_Tags) {
        if (EqualNoCase(entry.tag->GetName(), name)) return entry.tag;
    }
    return nullptr;
}

void SDKTagModelC::IndexTagNames() {
    m_NameOrder.clear();
    for (const TagEntry& entry : m_Tags) {
        if (!entry.tag->GetName()) return;  // only the walk matches a tag without a name
    }
    std::vector<std::size_t> order(m_Tags.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable: of tags that share a name, the first in the table is found, as by the walk.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return CompareNoCase(m_Tags[a].tag->GetName(), m_Tags[b].tag->GetName()) < 0;
    });
    m_NameOrder = std::move(order);
}

SDKTagBaseC& SDKTagModelC::GetTagByName(const char* name) const {
    SDKTagBaseC* tag = FindTagByName(name);
    if (!tag) throw PIX_ERR_NOTAG;
    return *tag;
}

std::uint32_t SDKTagModelC::CurrentThreadId() const {
    // Never 0, which stands for "no scan thread".
    return static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())) |
           1u;
}

bool SDKTagModelC::AllTags() const {
    for (int i = 0; i < t_allTagsCount; ++i) {
        if (t_allTags[i].model == this) return t_allTags[i].depth > 0;
    }
    return false;
}

SDKTagModelC::AllTagsScope::AllTagsScope(const SDKTagModelC& model) : m_model(model) {
    for (int i = 0; i < t_allTagsCount; ++i) {
        if (t_allTags[i].model == &model) {
            ++t_allTags[i].depth;
            return;
        }
    }
    // More drivers in bulk at once on one thread than any host opens.
    if (t_allTagsCount == kMaxBulkFlags) throw PIX_ERR_SOFTWARE;
    t_allTags[t_allTagsCount++] = {&model, 1};
}

SDKTagModelC::AllTagsScope::~AllTagsScope() {
    for (int i = 0; i < t_allTagsCount; ++i) {
        if (t_allTags[i].model != &m_model) continue;
        if (--t_allTags[i].depth == 0) {
            for (int j = i + 1; j < t_allTagsCount; ++j) t_allTags[j - 1] = t_allTags[j];
            --t_allTagsCount;
        }
        return;
    }
}

void SDKTagModelC::SuspendTagCaches() {
    for (TagEntry& entry : m_Tags) entry.tag->m_bCacheOn = false;
    m_bTagCaches = false;
}

void SDKTagModelC::ResumeTagCaches() {
    for (TagEntry& entry : m_Tags) {
        entry.tag->m_bCacheOn = true;
        entry.tag->m_bCacheValid = false;
    }
    m_bTagCaches = true;
}

void SDKTagModelC::CopyTagsForScan() {
    for (TagEntry& entry : m_Tags) entry.tag->CopyValues();
}

void SDKTagModelC::FreeTagsForScan() {
    for (TagEntry& entry : m_Tags) entry.tag->FreeCopy();
}

}  // namespace sdk
