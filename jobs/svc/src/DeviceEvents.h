#pragma once
// What the still-image event host calls: a job-button press becomes an event identifier, after the
// watcher has said what the button's job does.

#include <windows.h>
#include <sti.h>

#include <cstdint>
#include <span>

#include "StiEscape.h"
#include "svc/ScannerData.h"

namespace svc {

// {183085B1-6162-4858-8B40-BF43889FA6BA}
inline constexpr GUID GUID_JobRunEvent = {
    0x183085B1, 0x6162, 0x4858, {0x8B, 0x40, 0xBF, 0x43, 0x88, 0x9F, 0xA6, 0xBA}};
inline constexpr GUID GUID_JobLauncherEvent1 = {
    0x0EDB75DD, 0xC710, 0x4DEE, {0xA7, 0x6F, 0x39, 0x72, 0x4F, 0x12, 0xA0, 0xD4}};
inline constexpr GUID GUID_JobLauncherEvent2 = {
    0x2EF082E2, 0x5C4D, 0x4BD0, {0x8A, 0x91, 0x49, 0xAD, 0x57, 0x98, 0xD7, 0xEE}};
inline constexpr GUID GUID_JobLauncherEvent3 = {
    0x8EE5DA64, 0xAF0A, 0x4CC2, {0xBD, 0xE5, 0x69, 0x0A, 0x90, 0x89, 0x03, 0xCD}};

/// The watcher's answers: the job store's FUNCTION_ID values.
enum FunctionId : std::int32_t {
    kScanToPc = 0,
    kScanToMapi = 4,
    kScannerStart = 5,
    kScannerStop = 6,
    kLauncher = 7,
    kNone = 8,
};

int InitializeDevice(HKEY deviceKey);
int OnDeviceArrival(IStiDevice* device);
GUID GetNotificationForSaltren(IStiDevice* device);

/// The function of the button's job from the watcher; LAUNCHER when no watcher answers.
std::int32_t IsConnectedToJobWatch(int button);
GUID GetReturnGuid(int button);

/// Gives back what the exports hold (library unload).
void ReleaseDeviceState();

}  // namespace svc
