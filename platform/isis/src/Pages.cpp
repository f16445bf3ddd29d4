#include "Pages.h"

#include <memory>
#include <mutex>

#include "isis/Qd1.h"

namespace isis {
namespace {

constexpr std::int32_t kFailed = -1;

struct PageStore {
    std::mutex lock;
    std::map<void*, std::unique_ptr<Page>> pages;
};

PageStore& Store() {
    static PageStore store;
    return store;
}

std::int32_t Release(void* handle) {
    PageStore& store = Store();
    std::lock_guard guard(store.lock);
    store.pages.erase(handle);
    return 0;
}

}  // namespace

Page* FindPage(void* handle) {
    PageStore& store = Store();
    std::lock_guard guard(store.lock);
    const auto found = store.pages.find(handle);
    return found == store.pages.end() ? nullptr : found->second.get();
}

}  // namespace isis

extern "C" {

std::int32_t __stdcall QdPageOpen(isis::PageHandle* handle) {
    if (!handle) return isis::kFailed;
    auto page = std::make_unique<isis::Page>();
    isis::PageStore& store = isis::Store();
    std::lock_guard guard(store.lock);
    *handle = page.get();
    store.pages[page.get()] = std::move(page);
    return 0;
}

std::int32_t __stdcall QdPageSetTag(isis::PageHandle handle, std::int32_t tag, std::int32_t value) {
    isis::Page* page = isis::FindPage(handle);
    if (!page) return isis::kFailed;
    page->tags[tag] = value;
    return 0;
}

std::int32_t __stdcall QdPageAddData(isis::PageHandle handle, const void* data,
                                     std::int32_t count) {
    isis::Page* page = isis::FindPage(handle);
    if (!page || count < 0 || (count > 0 && !data) || page->inputEnded) return isis::kFailed;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    page->data.insert(page->data.end(), bytes, bytes + count);
    return 0;
}

std::int32_t __stdcall QdPageEndInput(isis::PageHandle handle) {
    isis::Page* page = isis::FindPage(handle);
    if (!page) return isis::kFailed;
    page->inputEnded = true;
    return 0;
}

std::int32_t __stdcall QdPageGetTag(isis::PageHandle handle, std::int32_t tag,
                                    std::int32_t* value) {
    isis::Page* page = isis::FindPage(handle);
    if (!page || !value) return isis::kFailed;
    const auto found = page->tags.find(tag);
    if (found == page->tags.end()) return isis::kFailed;
    *value = found->second;
    return 0;
}

std::int32_t __stdcall QdPageEndPass(isis::PageHandle handle) {
    if (!isis::FindPage(handle)) return isis::kFailed;
    return isis::Release(handle);
}

std::int32_t __stdcall QdReleaseHandle(isis::PageHandle handle) { return isis::Release(handle); }

}  // extern "C"
