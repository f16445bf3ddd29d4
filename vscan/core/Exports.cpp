#include "Exports.h"

#include <memory>
#include <new>

#include "KeptMemory.h"
#include "Mirva.h"
#include "Trace.h"
#include "common/Boundary.h"
#include "Results.h"

namespace vscan {
namespace {

std::unique_ptr<CVlmVSMirva> g_object;

/// The single library object, made on first use; null when memory runs out.
CVlmVSMirva* Instance() {
    static const bool traced = (OpenTrace(), true);  // the first call, never under the loader lock
    (void)traced;
    if (!g_object) g_object.reset(new (std::nothrow) CVlmVSMirva());
    return g_object.get();
}

}  // namespace
}  // namespace vscan

using vscan::Instance;

extern "C" {

int VLM_STDCALL ExecWrite(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t length) {
    return qx::AtBoundary(vscan::kInternalError, [&] {
        auto* vs = Instance();
        return vs != nullptr ? vs->ExecWrite(cdb, data, length) : vscan::kInternalError;
    });
}

int VLM_STDCALL ExecRead(const std::uint8_t* cdb, std::uint8_t* buffer, std::uint32_t length) {
    return qx::AtBoundary(vscan::kInternalError, [&] {
        auto* vs = Instance();
        return vs != nullptr ? vs->ExecRead(cdb, buffer, length) : vscan::kInternalError;
    });
}

int VLM_STDCALL ExecNone(const std::uint8_t* cdb, std::uint32_t cdbLength) {
    return qx::AtBoundary(vscan::kInternalError, [&] {
        auto* vs = Instance();
        return vs != nullptr ? vs->ExecNone(cdb, cdbLength) : vscan::kInternalError;
    });
}

int VLM_STDCALL CreateVirtualScan() {
    return qx::AtBoundary(0, [] { return Instance() != nullptr ? 1 : 0; });
}

int VLM_STDCALL DestroyVirtualScan() {
    return qx::AtBoundary(0, [] {
        if (!vscan::g_object) return 0;
        vscan::g_object.reset();  // stops and joins the scan threads first
        vscan::ReleaseKeptBlocks();
        return 1;
    });
}

int VLM_STDCALL SetSenseData(const std::uint8_t* bytes, std::uint32_t length) {
    return qx::AtBoundary(0, [&] {
        auto* vs = Instance();
        return vs != nullptr && vs->SetSenseData(bytes, length) ? 1 : 0;
    });
}

int VLM_STDCALL GetSenseData(std::uint8_t* buffer, std::uint32_t length) {
    return qx::AtBoundary(0, [&] {
        auto* vs = Instance();
        return vs != nullptr ? vs->GetSenseData(buffer, length) : 0;
    });
}

int VLM_STDCALL SetDriverInformation(const vscan::DriverInformation* record) {
    return qx::AtBoundary(0, [&] {
        auto* vs = Instance();
        if (record == nullptr || vs == nullptr) return 0;
        return vs->BindDriver(*record) ? 1 : 0;
    });
}

void VLM_STDCALL SetNotifyErrorInfo(vscan::NotifyErrorProc proc, std::uint32_t user) {
    qx::Guarded([&] {
        if (auto* vs = Instance()) vs->SetNotifyErrorInfo(proc, user);
    });
}

void VLM_STDCALL SetSimulationMode(std::uint32_t mode) {
    qx::Guarded([&] {
        if (auto* vs = Instance()) vs->SetSimulationMode(mode);
    });
}

std::uint32_t VLM_STDCALL IsSimulationMode() {
    return qx::AtBoundary(0u, [] {
        auto* vs = Instance();
        return vs != nullptr ? vs->IsSimulationMode() : 0u;
    });
}

}  // extern "C"
