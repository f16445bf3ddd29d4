// The page memory of images: the system's pages, with the large blocks kept for the next image.

#include "VlmClassLib/Platform.h"

#include "common/KeptBlocks.h"

#include <new>

namespace vlm {

// Provided per system (PlatformWindows.cpp, PlatformNative.cpp): committed pages, zero-filled.
void* SystemPages(std::size_t bytes) noexcept;
void FreeSystemPages(void* block) noexcept;

namespace {

qx::KeptBlocks& PageBlocks() {
    static constinit qx::KeptBlocks blocks(kKeptPageMinimum, kKeptPageBytes,
                                           {&SystemPages, &FreeSystemPages, true});
    return blocks;
}

}  // namespace

void* AllocatePages(std::size_t bytes) noexcept {
    try {
        return PageBlocks().TakeZeroed(bytes ? bytes : 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* AllocateUnfilledPages(std::size_t bytes) noexcept {
    try {
        return PageBlocks().Take(bytes ? bytes : 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FreePages(void* block) noexcept { qx::KeptBlocks::GiveBack(block); }

void ReleaseKeptPages() noexcept { PageBlocks().Release(); }

std::size_t KeptPageBytes() noexcept { return PageBlocks().Bytes(); }

}  // namespace vlm
