#include "Transport.h"

#include <cstdio>
#include <cstring>

#include "simcore/Bytes.h"
#include "simcore/Wire.h"

namespace simtest {

namespace {

using CreateFn = HRESULT(__stdcall*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);
constexpr wchar_t kName[] = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";

}  // namespace

StillImage::StillImage() : m_library(::LoadLibraryW(L"STI.DLL")) {
    if (!m_library) return;
    auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(::GetProcAddress(m_library, "StiCreateInstanceW")));
    if (!create || FAILED(create(::GetModuleHandleW(nullptr), 2, &m_sti, nullptr))) return;
    m_sti->CreateDevice(const_cast<LPWSTR>(kName), STI_DEVICE_CREATE_BOTH, &m_device, nullptr);
}

StillImage::~StillImage() {
    if (m_device) m_device->Release();
    if (m_sti) m_sti->Release();
    if (m_library) ::FreeLibrary(m_library);
}

Transport StillImage::Packed() {
    return [this](const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                  const std::vector<std::uint8_t>& data) {
        simcore::PackedRequest header{};
        header.direction = static_cast<std::uint32_t>(direction);
        std::memcpy(header.cdb, cdb.data(), std::min<std::size_t>(cdb.size(), 10));
        header.cdbLength = static_cast<std::uint16_t>(cdb.size());
        header.dataLength = static_cast<std::uint32_t>(direction == 2 ? data.size() : length);
        std::vector<std::uint8_t> request(sizeof header);
        std::memcpy(request.data(), &header, sizeof header);
        if (direction == 2) request.insert(request.end(), data.begin(), data.end());
        if (direction == 1) request.resize(28, 0x62);
        std::vector<std::uint8_t> reply(direction == 1 ? 68 + length : 72, 0x62);
        DWORD returned = 0;
        Exchange e;
        e.result = m_device->Escape(1, request.data(), static_cast<DWORD>(request.size()),
                                    reply.data(), static_cast<DWORD>(reply.size()), &returned);
        if (returned != reply.size()) return e;  // lost: nothing to copy
        std::memcpy(&e.status, reply.data(), 4);
        if (direction == 1) e.data.assign(reply.begin() + 68, reply.end());
        if (e.status == 4 && cdb[0] != 0x03)
            e.sense = Packed()({0x03, 0, 0, 0, 14, 0}, 1, 14, {}).data;
        return e;
    };
}

#ifndef _WIN64
Transport StillImage::Native() {
    return [this](const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                  const std::vector<std::uint8_t>& data) {
        Exchange e;
        std::vector<std::uint8_t> buffer =
            direction == 2 ? data : std::vector<std::uint8_t>(length, 0x62);
        simcore::StatusBlock status{};
        simcore::NativeRequest32 request{};
        request.direction = static_cast<std::uint32_t>(direction);
        std::memcpy(request.cdb, cdb.data(), std::min<std::size_t>(cdb.size(), 10));
        request.cdbLength = static_cast<std::uint16_t>(cdb.size());
        request.dataLength = static_cast<std::uint32_t>(buffer.size());
        request.dataAddress =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(buffer.data()));
        request.statusAddress =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&status));
        e.result = m_device->Escape(1, &request, sizeof request, nullptr, 0, nullptr);
        e.status = status.status;
        if (direction == 1) e.data = buffer;
        if (e.status == 4 && cdb[0] != 0x03)
            e.sense = Native()({0x03, 0, 0, 0, 14, 0}, 1, 14, {}).data;
        return e;
    };
}

namespace {

#pragma pack(push, 1)
struct ExecSrb {
    std::uint8_t command, status, adapter, flags;
    std::uint32_t reserved;
    std::uint8_t target, lun;
    std::uint16_t reserved2;
    std::uint32_t bufferLength;
    std::uint8_t* buffer;
    std::uint8_t senseLength, cdbLength, adapterStatus, targetStatus;
    void* post;
    std::uint8_t reserved3[20];
    std::uint8_t cdb[16];
    std::uint8_t sense[32];
};
static_assert(sizeof(ExecSrb) == 96);
#pragma pack(pop)

}  // namespace

Aspi::Aspi() : m_library(::LoadLibraryW(L"wnaspi32.dll")) {
    if (!m_library) return;
    m_support = reinterpret_cast<DWORD (*)()>(
        reinterpret_cast<void*>(::GetProcAddress(m_library, "GetASPI32SupportInfo")));
    m_send = reinterpret_cast<DWORD (*)(void*)>(
        reinterpret_cast<void*>(::GetProcAddress(m_library, "SendASPI32Command")));
}

Aspi::~Aspi() {
    if (m_library) ::FreeLibrary(m_library);
}

Transport Aspi::Target(int target) {
    return [this, target](const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                          const std::vector<std::uint8_t>& data) {
        Exchange e;
        std::vector<std::uint8_t> buffer =
            direction == 2 ? data : std::vector<std::uint8_t>(length, 0x62);
        ExecSrb srb{};
        srb.command = 2;
        srb.flags = static_cast<std::uint8_t>((direction == 1   ? 0x08
                                               : direction == 2 ? 0x10
                                                                : 0) |
                                              0x40);
        srb.target = static_cast<std::uint8_t>(target);
        srb.bufferLength = static_cast<std::uint32_t>(buffer.size());
        srb.buffer = buffer.data();
        srb.senseLength = 14;
        srb.cdbLength = static_cast<std::uint8_t>(cdb.size());
        std::memcpy(srb.cdb, cdb.data(), cdb.size());
        HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        srb.post = done;
        m_send(&srb);
        if (srb.status == 0) ::WaitForSingleObject(done, 2000);
        ::CloseHandle(done);
        e.status = srb.status;
        if (srb.status == 4 && srb.targetStatus != 2) e.status = 0xFF;
        if (direction == 1) e.data = buffer;
        if (e.status == 4) e.sense.assign(srb.sense, srb.sense + 14);  // the adapter's own sense
        return e;
    };
}
#endif

std::vector<std::uint8_t> ScanOnePage(const Transport& t, int dpi, bool colour, int bits,
                                      bool duplex) {
    std::vector<std::uint8_t> window(52, 0);
    simcore::PutBE16(window, 6, 44);
    simcore::PutBE16(window, 10, dpi);
    simcore::PutBE16(window, 12, 200);
    simcore::PutBE32(window, 18, static_cast<std::uint32_t>(-472));
    simcore::PutBE32(window, 22, 11232);
    simcore::PutBE32(window, 26, 16800);
    window[33] = colour ? 5 : 2;
    window[34] = static_cast<std::uint8_t>(bits);
    t({0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}, 2, 0, window);
    std::vector<std::uint8_t> page(20, 0);
    page[4] = 0x32;
    page[5] = 14;
    page[6] = duplex ? 2 : 0;
    page[10] = 0x60;  // BATCH, AUTO_SIZE
    t({0xD6, 0x10, 0, 0, 20, 0}, 2, 0, page);
    if (duplex) {
        t({0x1B, 0, 0, 0, 2, 0}, 2, 0, {0, 1});
    } else {
        t({0x1B, 0, 0, 0, 1, 0}, 2, 0, {0});
    }
    std::vector<std::uint8_t> bytes;
    const std::size_t chunk = 65536 * 3 + 17;  // splits lines anywhere
    for (;;) {
        const auto e =
            t({0x28, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(chunk >> 16),
               static_cast<std::uint8_t>(chunk >> 8), static_cast<std::uint8_t>(chunk), 0},
              1, chunk, {});
        if (e.status == 1) {
            bytes.insert(bytes.end(), e.data.begin(), e.data.end());
            continue;
        }
        if (e.status != 4 || e.sense.size() < 14 || !(e.sense[2] & 0x20)) return {};
        const std::uint32_t residue = simcore::GetBE32(e.sense, 3);
        bytes.insert(bytes.end(), e.data.begin(), e.data.end() - residue);
        break;
    }
    t({0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, {});
    return bytes;
}

}  // namespace simtest
