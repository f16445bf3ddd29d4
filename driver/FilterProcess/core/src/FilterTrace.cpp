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

}  // namespace

void ThrowTraced(int code, const char* file, int line) {
    if (code == kErrNoMemory) {
        DriverLogF("%s(%d) : PIX_ERR_NOMEM", BaseName(file), line);
    } else if (code == kErrSoftware) {
        DriverLogF("%s(%d) : PIX_ERR_SOFTWARE", BaseName(file), line);
    } else {
        DriverLogF("%s(%d) : throw %d", BaseName(file), line, code);
    }
    throw code;
}

void ThrowNoCodeHere(const char* file, int line) {
    NoCodeHere(BaseName(file), line);
    ThrowTraced(kErrSoftware, file, line);
}

}  // namespace vlm::filter
