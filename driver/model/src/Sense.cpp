// From the device's sense data to the driver's error codes, and from codes to user texts.

#include <windows.h>

#include <cstdio>
#include <span>
#include <string>

#include "common/Format.h"
#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/SenseData.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr int kCheckCondition = -4561;
constexpr int kShortRead = -4700;
constexpr int kHardwareError = -4431;

struct SenseRow {
    int key;
    std::uint16_t code;  // additional sense code and qualifier; 0 for any
    int error;
};

constexpr SenseRow kSenseTable[] = {
    {0, 0, -4523},         {1, 0x3700, -4523},    {2, 0x0401, -4400},    {2, 0, -4400},
    {3, 0x3600, -4791},    {3, 0x3A00, -4401},    {3, 0x6000, -4430},    {3, 0x8000, -4426},
    {3, 0x8001, -4429},    {3, 0x8002, -4426},    {3, 0x8101, -4619},    {3, 0x8102, -4710},
    {3, 0x8104, -4707},    {3, 0x8105, -4709},    {4, 0x8001, -4431},    {4, 0x8002, -4431},
    {4, 0x8003, -4431},    {4, 0x8004, -4431},    {5, 0x1A00, -4408},    {5, 0x2000, -4408},
    {5, 0x2400, -4408},    {5, 0x2500, -4408},    {5, 0x2600, -4408},    {5, 0x2C00, -4438},
    {5, 0x2C01, -4408},    {5, 0x3D00, -4408},    {5, 0x3A00, -4401},    {5, 0x5500, -4708},
    {6, 0x2900, -4400},    {6, 0x2A00, -4523},    {0x0B, 0, -4523},      {0x0B, 0x4500, -4523},
    {0x0B, 0x4700, -4523}, {0x0B, 0x4800, -4523}, {0x0B, 0x4900, -4523}, {0x0B, 0x8000, -4410},
    {0x0E, 0x3B0D, -4761}, {0x0E, 0x3B0E, -4762}, {7, 0x0100, -4433},    {7, 0x0101, -4763},
};
static_assert(sizeof kSenseTable / sizeof kSenseTable[0] == 40);

struct AdjustRow {
    int code;
    bool eraseFront, eraseBack;
    int result;
};

constexpr AdjustRow kAdjustTable[] = {
    {-4523, false, false, -4523}, {-4400, false, false, -4400}, {-4791, true, true, -4791},
    {-4401, false, false, -4401}, {-4430, false, false, -4430}, {-4426, true, true, -4426},
    {-4429, true, true, -4429},   {-4619, true, true, -4619},   {-4710, false, false, -4710},
    {-4707, false, false, -4707}, {-4709, false, false, -4707}, {-4431, false, false, -4431},
    {-4408, false, false, -4408}, {-4438, false, false, -4438}, {-4708, false, false, -4708},
    {-4410, false, false, -4410}, {-4761, false, false, -4761}, {-4762, false, false, -4762},
    {-4433, false, false, -4433}, {-4763, false, false, -4763},
};
static_assert(sizeof kAdjustTable / sizeof kAdjustTable[0] == 20);

/// Set while the diagnostics of a hardware error are read, so that their own failure reads none.
bool g_readingDiagnostics = false;

}  // namespace

int SenseCodeFor(int senseKey, std::uint16_t codeQualifier) {
    int code = sdk::PIX_ERR_UNKNOWN;
    for (const SenseRow& row : kSenseTable) {
        if (row.key != senseKey) continue;
        if (row.code == 0) {
            code = row.error;
        } else if (row.code == codeQualifier) {
            code = row.error;
            break;
        }
    }
    return code;
}

ErrorAdjustment AdjustErrorCode(int code) {
    for (const AdjustRow& row : kAdjustTable) {
        if (row.code == code) return {row.result, row.eraseFront, row.eraseBack, true};
    }
    return {code, false, false, false};
}

void SDKDriverC::AnalyzeSenseKey(std::int32_t senseKey, std::uint16_t codeQualifier) {
    const int code = SenseCodeFor(senseKey, codeQualifier);
    WriteDriverLogF("AnalyzeSenseKey: iSenseKey = %X : AdditionalSenseCode = %X : ThrowCode = %d",
                    static_cast<unsigned>(senseKey), codeQualifier, code);
    MODEL_THROW(code);
}

std::int32_t SDKDriverC::ErrExeProc(std::int32_t code) {
    const ErrorAdjustment adjusted = AdjustErrorCode(code);
    if (adjusted.listed) {
        if (adjusted.eraseFront || adjusted.eraseBack)
            DataErase(0, adjusted.eraseFront, adjusted.eraseBack);
        WriteDriverLogF("ErrExeProc: iError = %d -->> %d ", code, adjusted.code);
    }
    pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
    return adjusted.code;
}

void SDKDriverC::ReadDiagnosticsOnce(bool& guard) {
    if (guard) return;
    guard = true;
    pM->m_lLastDiagnostic = ReceiveDiagnosticResults();
    // The user's log is named after the driver module, in capitals.
    std::string name = GetModuleBaseName();
    ::CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    WriteUserLogF(name.c_str(), "Scanner hardware problem: %03X",
                  static_cast<unsigned>(pM->m_lLastDiagnostic));
    guard = false;
}

void SDKDriverC::CheckError(std::int32_t error, const std::uint8_t* requestStatus) {
    pM->m_lResidue = 0;
    if (requestStatus)
        WriteDriverLogF("CheckError: iError = %d, SRB_Cmd = %d, SRB_Status = %d, SRB_HaId = %d",
                        error, requestStatus[0], requestStatus[1], requestStatus[2]);
    int code = 0;
    try {
        transport::SDKSTIPassthroughC::CheckStatus(error, const_cast<std::uint8_t*>(requestStatus));
        return;
    } catch (int thrown) {
        code = thrown;
    }
    if (code != kCheckCondition) throw code;
    SenseData sense;
    RequestSense(sense);
    if (sense.ILI.GetBits() != 0) {
        pM->m_lResidue = static_cast<std::int32_t>(sense.dwInformationBytes.GetDword());
        MODEL_THROW(kShortRead);
    }
    try {
        AnalyzeSenseKey(static_cast<std::int32_t>(sense.SenseKey.GetBits()),
                        static_cast<std::uint16_t>(sense.wSenseCodeQualifier.GetWord()));
    } catch (int thrown) {
        code = thrown;
    }
    pM->m_ReSamplingSwitch.Clear();
    code = ErrExeProc(code);
    if (code == kHardwareError) ReadDiagnosticsOnce(g_readingDiagnostics);
    MODEL_THROW(code);
}

void SDKDriverC::GetErrorString(std::int32_t code, char* text) {
    if (!text) return;
    const std::int32_t error = (code >= -65536 && code <= -1) ? code : (code >> 16);
    if (error == kHardwareError && pM->m_lLastDiagnostic != 0) {
        // The library's text may be longer than the host's room for it.
        char hardware[256] = {};
        GetHardwareErrorText(*this, pM->m_lLastDiagnostic, hardware);
        qx::CopyText(std::span<char>(text, sdk::kHostTextSize), hardware);
        return;
    }
    GetString(code, text);
}

std::int32_t SDKDriverC::ShowMessageBox(HWND parent, const char* text, const char* caption,
                                        UINT type) {
    char fallback[400] = {};
    if (!caption) {
        GetString(-129, fallback);
        caption = fallback;
    }
    return ShowMessageBoxText(text ? text : "", caption, type, parent);
}

std::int32_t SDKDriverC::ShowErrorBox(HWND parent, std::int32_t code, const char* caption,
                                      UINT type) {
    char text[1024] = {};
    GetErrorString(code, text);
    return ShowMessageBox(parent, text, caption, type);
}

}  // namespace model
