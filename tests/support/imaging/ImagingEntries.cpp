/*
 * Walks a fixed table that pairs function names with the addresses of the functions linked into
 * this program, and passes each pair to the virtual scanner's default host. Nothing is remembered
 * here between calls.
 */
#include "testsupport/ImagingEntries.h"

#include "Host.h"
#include "vlmip/vlmip.h"

namespace testsupport {

void RegisterImagingEntries() {
    // The casts to void* drop each signature, so the compiler cannot notice a name paired with the
    // wrong function: change both columns together. Taking the addresses also makes the linker
    // demand every function listed, so one that is absent fails the build and not a lookup during
    // a test.
    const struct {
        const char* name;
        void* entry;
    } entries[] = {
        {"EdgeFuncStartEx", reinterpret_cast<void*>(&::EdgeFuncStartEx)},
        {"EdgeFuncContEx", reinterpret_cast<void*>(&::EdgeFuncContEx)},
        {"EdgeFuncFinishEx", reinterpret_cast<void*>(&::EdgeFuncFinishEx)},
        {"EdgeFuncEx", reinterpret_cast<void*>(&::EdgeFuncEx)},
        {"CreateEdgeFuncHandle", reinterpret_cast<void*>(&::CreateEdgeFuncHandle)},
        {"ReleaseEdgeFuncHandle", reinterpret_cast<void*>(&::ReleaseEdgeFuncHandle)},
        {"BinalizeRectEx", reinterpret_cast<void*>(&::BinalizeRectEx)},
        {"CreateBinalizeHandle", reinterpret_cast<void*>(&::CreateBinalizeHandle)},
        {"ReleaseBinalizeHandle", reinterpret_cast<void*>(&::ReleaseBinalizeHandle)},
        {"DetectSlantAndSize", reinterpret_cast<void*>(&::DetectSlantAndSize)},
        {"IsColorImage", reinterpret_cast<void*>(&::IsColorImage)},
        {"FullColorDropFilterImage", reinterpret_cast<void*>(&::FullColorDropFilterImage)},
        {"SetFullColorDropInfo", reinterpret_cast<void*>(&::SetFullColorDropInfo)},
        {"CreateFullColorDropHandle", reinterpret_cast<void*>(&::CreateFullColorDropHandle)},
        {"ReleaseFullColorDropHandle", reinterpret_cast<void*>(&::ReleaseFullColorDropHandle)},
        {"IpGetLastError", reinterpret_cast<void*>(&::IpGetLastError)},
        {"ReduceMoire", reinterpret_cast<void*>(&::ReduceMoire)},
        {"MaskFilterH", reinterpret_cast<void*>(&::MaskFilterH)},
        {"MaskFilterV", reinterpret_cast<void*>(&::MaskFilterV)},
        {"ResolutionConvertH", reinterpret_cast<void*>(&::ResolutionConvertH)},
        {"ResolutionConvertV", reinterpret_cast<void*>(&::ResolutionConvertV)},
        {"EraseBackPage", reinterpret_cast<void*>(&::EraseBackPage)},
    };
    // The table ends with this call, but the string literals and functions it points to last as
    // long as the module that holds them.
    for (const auto& e : entries) vscan::DefaultHost().RegisterEntry(e.name, e.entry);
}

}  // namespace testsupport
