#include "JobEvents.h"

#include "common/Format.h"

namespace svc {
namespace {

constexpr WORD kCategory = 3;
constexpr const char* kModuleLine = "ModuleName : JobSVC\n";

std::function<void(const JobEvent&)>& Observer() {
    static std::function<void(const JobEvent&)> observer;
    return observer;
}

JobEvent Describe(JobEventId identifier, int button) {
    const unsigned shown = identifier & 0xFFFF;
    switch (identifier) {
    case kCannotStartServers:
    case kNoRunnerServer:
    case kNoWatcherServer:
        return {identifier, "Can not connect to Application.\n", kModuleLine,
                qx::Format("Error Code = %u", shown)};
    case kNoWatcher:
        return {identifier, "Can not connect to JobWatch.\n", kModuleLine,
                qx::Format("Error Code = %u", shown)};
    case kJobCanBegin:
        return {identifier, "The Job can be begun.\n", kModuleLine,
                qx::Format("Job Button : %d", button)};
    default:
        return {identifier, "The operation dose not execute the JobKit.\n", kModuleLine,
                qx::Format("Job Button : %d", button)};
    }
}

WORD RecordType(DWORD identifier) {
    switch (identifier >> 30) {
    case 1:
        return EVENTLOG_INFORMATION_TYPE;
    case 2:
        return EVENTLOG_WARNING_TYPE;
    case 3:
        return EVENTLOG_ERROR_TYPE;
    default:
        return 0;
    }
}

}  // namespace

void SetJobEventObserver(std::function<void(const JobEvent&)> observer) {
    Observer() = std::move(observer);
}

void ReportJobEvent(JobEventId identifier, int button) {
    const JobEvent event = Describe(identifier, button);
    const WORD type = RecordType(identifier);
    if (type == 0) return;  // invalid data: nothing is written
    if (Observer()) Observer()(event);
    HANDLE source = ::RegisterEventSourceA(nullptr, "VlmApplLog");
    if (!source) return;
    const char* strings[] = {event.message.c_str(), event.moduleLine.c_str(), event.detail.c_str()};
    ::ReportEventA(source, type, kCategory, identifier, nullptr, 3, 0, strings, nullptr);
    ::DeregisterEventSource(source);
}

}  // namespace svc
