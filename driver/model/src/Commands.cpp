// The scanner's common commands: readiness, identification, the units page and the diagnostics.

#include <windows.h>

#include <cstring>

#include "model/DriverLog.h"
#include "model/Layouts.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

/// The first standard INQUIRY answer of the process; it is never asked again.
struct InquiryCache {
    std::uint8_t bytes[400] = {};
    bool filled = false;
};

InquiryCache& TheInquiry() {
    static InquiryCache cache;
    return cache;
}

/// Removes trailing blanks, stepping over double-byte characters as whole characters.
void TrimBlanks(char* text) {
    char* end = text + std::strlen(text);
    while (end > text) {
        char* previous = ::CharPrevA(text, end);
        if (*previous != ' ') break;
        *previous = 0;
        end = previous;
    }
}

}  // namespace

std::int32_t SDKDriverC::TestUnitReady() {
    try {
        layout::TestUnitReadyCDB command;
        WriteDriverLog("SCSI TestUnitReady Start");
        ExecNone(command);
        WriteDriverLog("SCSI TestUnitReady End");
        return 0;
    } catch (int code) {
        return code;
    }
}

std::int32_t SDKDriverC::TestUnitReadyDelayed(std::int32_t before, std::int32_t after) {
    if (before < 0) before = 0;
    if (after < 0) after = PixProfileC::GetPixProfileInt("Options", "TestUnitReadyTime", 0);
    if (before > 0) ::Sleep(static_cast<DWORD>(before));
    const std::int32_t result = TestUnitReady();
    if (after > 0) ::Sleep(static_cast<DWORD>(after));
    return result;
}

std::int32_t SDKDriverC::CheckUnitReady() { return 0; }

const std::uint8_t* SDKDriverC::InquiryStandard() {
    InquiryCache& cache = TheInquiry();
    if (cache.filled) return cache.bytes;
    try {
        layout::InquiryCDB command;
        ExecReadBytes(command, cache.bytes, command.AllocationLength.GetByte());
    } catch (int) {
        std::memset(cache.bytes, 0, sizeof cache.bytes);
        throw;
    }
    cache.filled = true;
    return cache.bytes;
}

void SDKDriverC::GetInquiryStrings(char* vendor, char* product, char* revision) {
    if (!m_bStarted) return;
    const std::uint8_t* answer = InquiryStandard();
    const auto put = [](char* out, const char* text) {
        if (!out) return;
        std::strncpy(out, text, kInquiryTextSize - 1);
        out[kInquiryTextSize - 1] = 0;
    };
    if (IsNoDevice()) {
        put(vendor, "VELMO");
        put(product, GetModuleBaseName().c_str());
        put(revision, "Simulation Mode");
        return;
    }
    const auto copy = [answer](char* out, int from, int length) {
        if (!out) return;
        std::memcpy(out, answer + from, static_cast<std::size_t>(length));
        out[length] = 0;
        TrimBlanks(out);
    };
    copy(vendor, 8, 8);
    copy(product, 16, 16);
    copy(revision, 32, 4);
}

void SDKDriverC::ModeSelect() {
    layout::ModeSelectCDB command;
    layout::ModeSelectUnitsPage page;
    if (sdk::SDKTagBaseC* x = FindTagByName("XResolution"))
        page.MeasurementUnitDivisor.SetWord(static_cast<std::uint32_t>(x->GetRationalAsLong()));
    ExecWrite(command, page);
    WriteDriverLog("ModeSelect");
}

std::int32_t SDKDriverC::ReceiveDiagnosticResults() {
    try {
        layout::ReceiveDiagnosticResultsCDB command;
        layout::ReceiveDiagnosticResultsData data;
        ExecRead(command, data);
        return static_cast<std::int32_t>(data.ErrorCode.GetDword());
    } catch (int code) {
        return code;
    }
}

}  // namespace model
