// A ".reg" backup that the user restores: both text forms, through the restore's key filter into
// an in-memory registry, which is then exported again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "jobstore/RegFile.h"
#include "jobstoretest/MemoryRegistry.h"

using namespace jobstore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Latin1CodePage codePage;
    jobstoretest::MemoryRegistry registry;
    const ImportFilter filter = [](Root& root, std::string_view path, const RegistryValue* value) {
        return RestoreKeyFilter(codePage, root, path, value);
    };
    ImportRegFile(registry, codePage, {data, size}, filter);
    for (unsigned flags : {kExportContents, kExportContents | kExportUnicode}) {
        std::string out;
        ExportRegFile(registry, codePage, Root::CurrentUser, "Software\\Velmo Electronics Inc.",
                      flags, out);
    }
    return 0;
}
