// Reading a page in 1 MiB blocks through the still-image transport, against calling the
// minidriver's escape directly with the same requests, in the same run. Each form of the escape
// is timed: the native one, and the packed one on the worker thread as in 64-bit Windows. The
// transport may take at most twice as long as the escape.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "Rig.h"
#include "simcore/Bytes.h"
#include "transport/StiRequest.h"

namespace {

constexpr std::uint32_t kBlock = 0x100000;
constexpr int kPages = 3;

bool g_packed = false;
bool Packed() { return g_packed; }

double Now() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

/// Starts a page as the virtual scanner would: colour at 600 dpi, so that it fills many blocks.
void StartPage(rig::Device& device) {
    const auto run = rig::Through(device);
    std::vector<std::uint8_t> window(52, 0);
    simcore::PutBE16(window, 6, 44);
    simcore::PutBE16(window, 10, 600);
    simcore::PutBE16(window, 12, 600);
    simcore::PutBE32(window, 18, static_cast<std::uint32_t>(-472));
    simcore::PutBE32(window, 22, 11232);
    simcore::PutBE32(window, 26, 16800);
    window[33] = 5;
    window[34] = 8;
    run({0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}, 2, 0, window);
    std::vector<std::uint8_t> mode(20, 0);
    mode[4] = 0x32;
    mode[5] = 14;
    mode[10] = 0x60;
    run({0xD6, 0x10, 0, 0, 20, 0}, 2, 0, mode);
    run({0x1B, 0, 0, 0, 1, 0}, 2, 0, {0});
}

void EndPage(rig::Device& device) {
    rig::Through(device)({0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, {});
}

constexpr std::uint8_t kRead[10] = {
    0x28, 0, 0, 0, 0, 0, kBlock >> 16, (kBlock >> 8) & 0xFF, kBlock & 0xFF, 0};

/// One READ of a block; false at the end of the page.
using ReadFn = std::function<bool(std::uint8_t* data)>;

/// Seconds spent in READs and the bytes they asked for, over kPages pages.
struct Figure {
    double seconds = 0;
    double bytes = 0;
    double MsPerMiB() const { return bytes > 0 ? seconds * 1000.0 * kBlock / bytes : 0; }
};

void Measure(rig::Device& device, const ReadFn& read, Figure& figure) {
    std::vector<std::uint8_t> data(kBlock);
    device.LockDeviceThrow();  // as the scan flow holds it for a whole scan
    StartPage(device);
    for (;;) {
        const double start = Now();
        const bool more = read(data.data());
        figure.seconds += Now() - start;
        figure.bytes += kBlock;
        if (!more) break;
    }
    EndPage(device);
    device.UnlockDeviceThrow();
}

bool RunForm(bool packed) {
    g_packed = packed;
    transport::SetWow64Query(&Packed);
    sim::Control::Reset();
    sim::Control::SetMaxTransfer(kBlock);
    std::vector<simcore::SheetSpec> sheets(2 * kPages + 1, rig::Sheet());
    sim::Control::LoadSheets(sheets);
    rig::Device device;
    device.Open("STI - 0001");
    simtest::StillImage direct;
    if (!direct.Ok()) {
        std::printf("no still-image device: %s\n", direct.Error().c_str());
        return false;
    }
    IStiDevice* sti = direct.Device();

    const ReadFn throughTransport = [&](std::uint8_t* data) {
        try {
            device.ExecuteCommand(kRead, 10, data, kBlock, transport::kDataIn);
            return true;
        } catch (int) {
            return false;
        }
    };
    transport::STI_SCSI_STATUS status{};
    std::vector<std::uint8_t> request(transport::kPackedInRequestSize);
    std::vector<std::uint8_t> reply(sizeof status + kBlock);
    const ReadFn throughEscape = [&](std::uint8_t* data) {
        transport::STI_SCSI_REQUEST r{};
        r.direction = transport::STI_CMD_IN;
        std::memcpy(r.cdb, kRead, sizeof kRead);
        r.cdbLength = sizeof kRead;
        r.dataLength = kBlock;
        r.dataAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
        r.statusAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&status));
        status.completion = 0;
        if (packed) {
            transport::PackRequest(r, {}, request);
            DWORD returned = 0;
            sti->Escape(transport::STI_ESCAPE_PASSTHROUGH, request.data(),
                        static_cast<DWORD>(request.size()), reply.data(),
                        static_cast<DWORD>(reply.size()), &returned);
            std::memcpy(&status, reply.data(), 4);
        } else {
            sti->Escape(transport::STI_ESCAPE_PASSTHROUGH, &r, sizeof r, nullptr, 0, nullptr);
        }
        return status.completion == 1;
    };

    // The device renders a sheet once and serves repeats of it from memory: a first page, not
    // counted, leaves both roads the same work.
    Figure warmUp, viaTransport, viaEscape;
    Measure(device, throughEscape, warmUp);
    for (int page = 0; page < kPages; ++page) {
        const bool transportFirst = page % 2 == 0;
        Measure(device, transportFirst ? throughTransport : throughEscape,
                transportFirst ? viaTransport : viaEscape);
        Measure(device, transportFirst ? throughEscape : throughTransport,
                transportFirst ? viaEscape : viaTransport);
    }
    const double ratio = viaTransport.MsPerMiB() / viaEscape.MsPerMiB();
    std::printf(
        "%-28s transport %7.2f ms per MiB   escape %7.2f ms per MiB   ratio %.2f "
        "(limit 2.00) %s; %.0f and %.0f MiB\n",
        packed ? "packed escape, on a worker:" : "native escape:", viaTransport.MsPerMiB(),
        viaEscape.MsPerMiB(), ratio, ratio <= 2.0 ? "ok" : "TOO SLOW", viaTransport.bytes / kBlock,
        viaEscape.bytes / kBlock);
    transport::SetWow64Query(nullptr);
    return true;
}

}  // namespace

int main() {
    std::printf("Reading %u-byte blocks of a 600 dpi colour page, %d pages each:\n", kBlock,
                kPages);
    const bool ok = RunForm(false) && RunForm(true);
    return ok ? 0 : 1;
}
