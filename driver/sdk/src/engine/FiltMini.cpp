// FiltMini: an ISIS driver procedure inside the driver module that is never loaded by a host. A
// filter sub-stack is connected to it, and it turns everything the filters send down (the page
// start, its tags and data, next page, bar data ready) back into messages on one output queue.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "isis/Qd1.h"
#include "sdk/Driver.h"
#include "sdk/Trace.h"
#include "sdk/engine/FiltMini.h"

namespace sdk {
namespace {

constexpr std::int32_t kMiniDataBytes = 0x1000;

/// The record of the last start message: one mini sub-stack is active at a time.
std::atomic<FiltMiniInstance*> g_instance{nullptr};

void Queue(SDKMsgC* message) {
    FiltMiniInstance* instance = g_instance.load();
    if (!instance || !instance->queue) {
        delete message;  // not started yet: traced only
        return;
    }
    instance->queue->PutBuffer(message);
}

void QueueData(const std::uint8_t* bytes, std::int32_t count) {
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(kMiniDataBytes, count - done);
        auto* message = new SDKMsgDataC<kMiniDataBytes>;
        std::memcpy(message->GetData(), bytes + done, static_cast<std::size_t>(n));
        message->SetSize(n);
        SDK_TRACE(kTraceFilterThread, "FINDME3: FiltMini Put %d Bytes On Queue (%08x)", n,
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(message)));
        Queue(message);
        done += n;
    }
}

template <typename T>
T* Pointer(std::int32_t value) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(value));
}

}  // namespace

std::int32_t __stdcall FiltMini(void* block, std::uint32_t message, std::int32_t l1,
                                std::int32_t l2) {
    const auto tag = static_cast<std::uint16_t>(l1 & 0xFFFF);
    switch (message & 0xFFFF) {
    case PIX_DRV_SET_ASCII:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_SET_ASCII\n");
        if (g_instance.load()) Queue(new SDKMsgTagAsciiC(tag, Pointer<const char>(l2)));
        break;
    case PIX_DRV_SET_LONG:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_SET_LONG\n");
        if (g_instance.load()) Queue(new SDKMsgTagLongC(tag, l2));
        break;
    case PIX_DRV_SET_RATIONAL:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_SET_RATIONAL\n");
        if (const auto* pair = Pointer<const std::int32_t>(l2); pair && g_instance.load())
            Queue(new SDKMsgTagRatC(tag, pair[0], pair[1]));
        break;
    case 1177:
    case 1280:
    case 1281:
    case 1282:
        return 0;
    case PIX_DRV_NZONE:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_NZONE\n");
        if (g_instance.load()) Queue(new SDKMsgWindowStartC(1));
        break;
    case PIX_DRV_SDRIVER:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_SDRIVER\n");
        g_instance.store(Pointer<FiltMiniInstance>(l2));
        break;
    case PIX_DRV_EDRIVER:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_EDRIVER\n");
        break;
    case PIX_DRV_EPAGE:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_EPAGE\n");
        break;
    case PIX_DRV_NEXTPAGE:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_NEXTPAGE\n");
        if (g_instance.load()) Queue(new SDKMsgNextPageC);
        break;
    case PIX_DRV_DATA:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_DATA\n");
        if (g_instance.load() && l2) QueueData(Pointer<const std::uint8_t>(l2), l1 & 0xFFFF);
        break;
    case PIX_DRV_BARDATAREADY:
        SDK_TRACE(kTraceFilterThread, "FiltMini::PIX_DRV_BARDATAREADY\n");
        if (g_instance.load()) Queue(new SDKMsgBardataReadyC);
        break;
    case 545:
        if (auto* out = Pointer<HINSTANCE>(l2)) *out = g_hModule;
        return 0;
    default:
        break;
    }
    return QdPassDown(block, message, l1, l2);
}

void ResetFiltMini() { g_instance.store(nullptr); }

}  // namespace sdk
