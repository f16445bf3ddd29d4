#pragma once
// The Windows event-log records of the event library: source "VlmApplLog", category 3, three
// insertion strings. The record's type follows the two top bits of its identifier.

#include <windows.h>

#include <functional>
#include <string>

namespace svc {

enum JobEventId : DWORD {
    kCannotStartServers = 0xC00003FC,  // 1020
    kNoRunnerServer = 0xC00003FD,      // 1021
    kNoWatcherServer = 0xC00003FE,     // 1022
    kNoWatcher = 0xC00003FF,           // 1023
    kJobCanBegin = 0x40000460,         // 1120
    kEventSwallowed = 0x800004C4,      // 1220
    kNothingToRun = 0x800004C5,        // 1221
};

struct JobEvent {
    DWORD identifier;
    std::string message;
    std::string moduleLine;
    std::string detail;
};

/// Writes the record for one of the identifiers above, with the button for those that name one.
void ReportJobEvent(JobEventId identifier, int button = 0);

/// Lets a test see every record as it is reported; an empty function ends that.
void SetJobEventObserver(std::function<void(const JobEvent&)> observer);

}  // namespace svc
