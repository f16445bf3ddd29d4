#pragma once
// The in-process mini filter driver: the bottom of a filter sub-stack, which puts what the
// filters send down on a queue.

#include <cstdint>

#include "sdk/Queues.h"

namespace sdk {

/// The instance record that a mini sub-stack is started with (its start message carries it).
struct FiltMiniInstance {
    std::uint32_t reserved = 0;
    SDKQueueC* queue = nullptr;
};
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(FiltMiniInstance) == 8);
#endif

/// The message that moves a sub-stack on to its next page; the mini driver queues a next-page
/// message for it.
inline constexpr std::uint32_t PIX_DRV_NEXTPAGE = 0x534;

/// The driver procedure. Messages before the first start message are passed on but queue nothing.
std::int32_t __stdcall FiltMini(void* block, std::uint32_t message, std::int32_t l1,
                                std::int32_t l2);

/// Forgets the last instance record (the sub-stack that used it has ended).
void ResetFiltMini();

}  // namespace sdk
