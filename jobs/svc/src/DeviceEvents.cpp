/*
 * Turns scanner events into the GUID that the still-image host acts on. On arrival the device's
 * name and roller counters go into shared memory. On a notification the panel is read for a
 * pressed button, the watcher is asked over its pipe what that button does, and the answer selects
 * the run event, the button's launcher event or GUID_NULL for nothing. After a run event a
 * countdown swallows the next notifications. ReleaseDeviceState() undoes what the other calls have
 * set up.
 */
#include "DeviceEvents.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "JobEvents.h"
#include "PipeServer.h"
#include "SharedMemory.h"
#include "Trace.h"
#include "UserMessage.h"
#include "common/UniqueHandle.h"

namespace svc {
namespace {

constexpr DWORD kDefaultIgnoreCount = 5;

// Notifications still to be swallowed after a run event.
std::atomic<std::int32_t> g_ignoreCountLeft{0};
HKEY g_deviceDataKey = nullptr;
// Remembers that this library raised the shared flag, so that unloading clears only what was set
// here.
bool g_setDevicePresent = false;

std::int32_t ReadIgnoreCount() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A missing value or one of another type gives the default. A number above 0x7FFFFFFF turns
    // negative in the cast below and so swallows nothing.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Velmo Electronics Inc.\\QX410CSVC",
                       L"ignore_count", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return kDefaultIgnoreCount;
    return static_cast<std::int32_t>(value);
}

bool IsServiceLocked() {
    auto* runner = RunnerServer();
    // Without a runner server there is no one to ask, and the service counts as not locked.
    return runner && runner->get_DisableSVC();
}

void ReadDeviceIdentity(IStiDevice* device) {
    std::uint8_t inquiry[kInquiryLength] = {};
    if (!EscapeScsiCommand(device, kInquiry, inquiry, Direction::In)) {
        // Clears the name so that the one of an earlier device does not remain.
        shared::SetProductName("");
        return;
    }
    shared::SetProductName(ProductNameFromInquiry(inquiry));
}

void ReadRollerCounters(IStiDevice* device) {
    // The result is ignored: the page read below decides whether there are counters.
    EscapeScsiCommand(device, kTestUnitReady, {}, Direction::None);
    std::uint8_t page[kServicePageLength] = {};
    // On failure the shared counters keep their former values and no message is raised.
    if (!EscapeScsiCommand(device, kReadServicePage0, page, Direction::In)) return;
    const RollerCounters counters = CountersFromServicePage0(page);
    shared::SetRollerCount(counters.rollerPages);
    shared::SetRollerResetStamp(counters.resetStamp);
    // Raised only after both values have been stored.
    shared::SetMessagePending(1);
}

const GUID& LauncherOf(int button) {
    switch (button) {
    case 2:
        return GUID_JobLauncherEvent2;
    case 3:
        return GUID_JobLauncherEvent3;
    default:
        return GUID_JobLauncherEvent1;
    }
}

// Indexed by the watcher's function number, 0 to 8, so the order must stay in step with
// FunctionId.
const char* const kFunctionNames[] = {"SCAN_TO_PC",        "SCAN_TO_MAIL", "SCAN_TO_PR",
                                      "SCAN_TO_PC_RUNAPP", "SCAN_TO_MAPI", "SCANNER_START",
                                      "SCANNER_STOP",      "LAUNCHER",     "NONE"};

}  // namespace

int InitializeDevice(HKEY deviceKey) {
    // The default goes in first, so a missing key, a missing value or one of the wrong size leaves
    // it in force.
    shared::SetWarnCount(kDefaultWarnCount);
    // The call may come more than once; the key from the previous call would otherwise leak.
    if (g_deviceDataKey) ::RegCloseKey(g_deviceDataKey);
    g_deviceDataKey = nullptr;
    if (deviceKey &&
        ::RegOpenKeyExW(deviceKey, L"DeviceData", 0, KEY_READ, &g_deviceDataKey) == ERROR_SUCCESS) {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (::RegQueryValueExW(g_deviceDataKey, L"RollerWarnCount", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            size == sizeof(value))
            shared::SetWarnCount(value);
    }
    WriteRunValue();
    return 1;
}

// The presence flag does not depend on the two reads, whose failures are not reported to the
// caller.
int OnDeviceArrival(IStiDevice* device) {
    shared::SetDevicePresent(1);
    g_setDevicePresent = true;
    ReadDeviceIdentity(device);
    ReadRollerCounters(device);
    return 1;
}

// Despite its name this returns a function number, not a yes or no. Each way of failing is
// reported as its own event where it differs, and all end in kLauncher, so the button still has an
// effect.
std::int32_t IsConnectedToJobWatch(int button) {
    WritePipeLog("GetFunctionIDfromJobWatch(long JobNo)  start");
    if (!RunnerServer()) {
        ReportJobEvent(kNoRunnerServer);
        WritePipeLog("gg_pJobPipeServerForJobRunner==NULL");
        return kLauncher;
    }
    auto* watcher = WatcherServer();
    if (!watcher) {
        ReportJobEvent(kNoWatcherServer);
        WritePipeLog("g_pJobPipeServerForJobWatch==NULL");
        return kLauncher;
    }
    if (!watcher->IsConnected()) {
        ReportJobEvent(kNoWatcher);
        WritePipeLog("IsConnectedToJobWatch()==false");
        return kLauncher;
    }
    WritePipeLog("g_pJobPipeServerForJobWatch->get_FunctionID(JobNo) start");
    const auto answer = watcher->get_FunctionID(button);
    WritePipeLog("g_pJobPipeServerForJobWatch->get_FunctionID(JobNo) end");
    if (!answer) {
        // A silent watcher is no watcher: the host can still start the button's launcher.
        ReportJobEvent(kNoWatcher);
        WritePipeLog("IsConnectedToJobWatch()==false");
        return kLauncher;
    }
    WritePipeLog("GetFunctionIDfromJobWatch(long JobNo)  end");
    return *answer;
}

// Answers 0 to 4 give the run event, 7 the launcher event of the button, and 5, 6, 8 or an unknown
// number GUID_NULL.
GUID GetReturnGuid(int button) {
    const std::int32_t fid = IsConnectedToJobWatch(button);
    WritePipeLog("GetReturnGuid log start");
    WritePipeLogF("GetFunctionIDfromJobWatch [fid = %d] [JobNo = %d]", static_cast<int>(fid),
                  button);
    if (fid == kLauncher) {
        WritePipeLog("laucher");
        return LauncherOf(button);
    }
    WritePipeLog("function");
    // The runner learns the button before the host receives the run event.
    if (auto* runner = RunnerServer()) runner->put_JobNumber(button);
    // As unsigned, a negative answer becomes very large: -1 is 4294967295 and fails both range
    // checks, so it neither indexes the name table nor starts a job.
    const auto unsignedFid = static_cast<std::uint32_t>(fid);
    if (unsignedFid <= kNone) WritePipeLog(kFunctionNames[unsignedFid]);
    if (unsignedFid <= static_cast<std::uint32_t>(kScanToMapi)) return GUID_JobRunEvent;
    return GUID_NULL;
}

GUID GetNotificationForSaltren(IStiDevice* device) {
    WritePipeLog("GetNotificationForSaltren start");
    ::OutputDebugStringA("GetNotificationForSaltren start\n");
    GUID result = GUID_NULL;
    // A lambda, so that each early return still reaches the closing trace lines; `result` is then
    // GUID_NULL.
    [&] {
        if (!StartPipeServers()) {
            ReportJobEvent(kCannotStartServers);
            return;
        }
        if (IsServiceLocked()) {
            WritePipeLog("g_pJobPipeServer->get_DisableSVC() == TRUE");
            // Locking also ends a running countdown, so the first press after unlocking is not
            // swallowed.
            g_ignoreCountLeft = 0;
            WritePipeLog("Svc is locked.");
            return;
        }
        std::uint8_t panel[kPanelLength] = {};
        // A failed panel read does not use up the countdown.
        if (!EscapeScsiCommand(device, kReadPanel, panel, Direction::In)) return;
        const int button = ButtonFromPanel(panel);
        if (button) WritePipeLogF("button %d", button);
        // Tested before the check for no button, so notifications without a press count down too.
        if (g_ignoreCountLeft > 0) {
            --g_ignoreCountLeft;
            ReportJobEvent(kEventSwallowed, button);
            return;
        }
        if (button == 0) return;
        WritePipeLog("GetReturnGuid start");
        result = GetReturnGuid(button);
        if (::IsEqualGUID(result, GUID_JobRunEvent)) {
            WritePipeLog("GetReturnGuid 001");
            // With a count of 5, the next five notifications whose panel can be read return
            // GUID_NULL, and the sixth is handled again.
            g_ignoreCountLeft = ReadIgnoreCount();
            ReportJobEvent(kJobCanBegin, button);
        } else {
            WritePipeLog("GetReturnGuid 002");
            g_ignoreCountLeft = 0;
            if (::IsEqualGUID(result, GUID_NULL)) ReportJobEvent(kNothingToRun, button);
        }
        WritePipeLog("GetReturnGuid end");
    }();
    WritePipeLog("GetNotificationForSaltren end");
    ::OutputDebugStringA("GetNotificationForSaltren end\n");
    return result;
}

void ReleaseDeviceState() {
    if (g_deviceDataKey) ::RegCloseKey(g_deviceDataKey);
    g_deviceDataKey = nullptr;
    // Must come before shared::Close(), as the flag lives in the shared memory.
    if (g_setDevicePresent) shared::SetDevicePresent(0);
    g_setDevicePresent = false;
    StopPipeServers(true);
    shared::Close();
}

}  // namespace svc
