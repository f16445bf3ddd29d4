#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Platform.h"

#include <cstring>

namespace vlm::filter {
namespace {

// The name of the source without its folders, as the box and the trace show it.
const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The codes whose throw the log names, as the driver's error list calls them.
const char* ErrorName(int code) {
    switch (code) {
    case kErrNoMemory:
        return "PIX_ERR_NOMEM";
    case kErrSoftware:
        return "PIX_ERR_SOFTWARE";
    case kErrNotFound:
        return "PIX_ERR_NOTFOUND";
    case kErrOpen:
        return "PIX_ERR_OPEN";
    default:
        return nullptr;
    }
}

}  // namespace

void TraceError(int code, const char* file, int line) {
    if (const char* name = ErrorName(code)) {
        DriverLogF("%s(%d) : %s", BaseName(file), line, name);
    } else {
        DriverLogF("%s(%d) : throw %d", BaseName(file), line, code);
    }
}

void ThrowTraced(int code, const char* file, int line) {
    TraceError(code, file, line);
    throw code;
}

void ThrowNoCodeHere(const char* file, int line) {
    NoCodeHere(BaseName(file), line);
    ThrowTraced(kErrSoftware, file, line);
}

}  // namespace vlm::filter
