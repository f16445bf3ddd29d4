// Every module that others load by name or ordinal exports exactly the entries its callers look
// up: the ISIS run time binds VidOdez by ordinal, the dialog engine finds callbacks and push
// functions by name, the job programs and the still-image hosts bind theirs by name. The lists
// below are written down from the modules' interface descriptions, not from the .def files, and
// compared with the export tables of the built modules as they lie on disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

/// An export's name and ordinal.
using ExportTable = std::map<std::string, std::uint32_t>;

/// Where the loader would find `name` for this program; empty when nowhere.
std::wstring Locate(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::SearchPathW(nullptr, name, nullptr, MAX_PATH, path, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(path) : std::wstring();
}

std::vector<char> ReadWhole(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A PE image as its file lays it out: the bytes at a relative virtual address are found through
/// the section that holds it.
class PeFile {
public:
    explicit PeFile(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    /// The export table, or none when the file is no PE image of this program's word size.
    std::optional<ExportTable> Exports() const {
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
        const auto* nt = At<IMAGE_NT_HEADERS>(static_cast<std::size_t>(dos->e_lfanew));
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
            nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
            return std::nullopt;
        m_sections = IMAGE_FIRST_SECTION(nt);
        m_sectionCount = nt->FileHeader.NumberOfSections;
        if (!At<IMAGE_SECTION_HEADER>(Offset(m_sections), m_sectionCount)) return std::nullopt;
        ExportTable table;
        const IMAGE_DATA_DIRECTORY& entry =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        if (entry.VirtualAddress == 0) return table;
        const auto* directory = AtRva<IMAGE_EXPORT_DIRECTORY>(entry.VirtualAddress);
        if (!directory) return std::nullopt;
        const auto* names = AtRva<DWORD>(directory->AddressOfNames, directory->NumberOfNames);
        const auto* indexes =
            AtRva<WORD>(directory->AddressOfNameOrdinals, directory->NumberOfNames);
        if (directory->NumberOfNames && (!names || !indexes)) return std::nullopt;
        for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
            const char* name = AtRva<char>(names[i]);
            if (!name) return std::nullopt;
            table[name] = directory->Base + indexes[i];
        }
        return table;
    }

private:
    template <typename T>
    const T* At(std::size_t offset, std::size_t count = 1) const {
        if (offset > m_bytes.size() || count > (m_bytes.size() - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(m_bytes.data() + offset);
    }
    std::size_t Offset(const void* p) const {
        return static_cast<std::size_t>(static_cast<const char*>(p) - m_bytes.data());
    }
    template <typename T>
    const T* AtRva(DWORD rva, std::size_t count = 1) const {
        for (WORD i = 0; i < m_sectionCount; ++i) {
            const IMAGE_SECTION_HEADER& s = m_sections[i];
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData)
                return At<T>(s.PointerToRawData + (rva - s.VirtualAddress), count);
        }
        return nullptr;
    }

    std::vector<char> m_bytes;
    mutable const IMAGE_SECTION_HEADER* m_sections = nullptr;
    mutable WORD m_sectionCount = 0;
};

/// An entry a caller looks up: by name, and by its ordinal where the ordinal is fixed (0: any).
struct Export {
    std::string name;
    std::uint32_t ordinal = 0;
};

struct Module {
    const wchar_t* file;
    std::vector<Export> exports;
};

/// The dialog callbacks of the model's settings dialogs: for each template the events it has.
std::vector<Export> DialogCallbacks() {
    const struct {
        const char* prefix;
        bool start, exit, exitCancel;
    } templates[] = {
        {"AREADIALOG", true, true, true},
        {"FILTERDIALOG", true, true, true},
        {"FILTERDIALOGEX", true, true, true},
        {"EXTENDEDAREADIALOG", true, true, true},
        {"OCRDIALOG", true, true, true},
        {"CONFIGUREDIALOG", true, true, true},
        {"TAB_BLEEDTHROUGH_SETTING", true, false, false},
        {"TAB_BASIC_SETTING", true, true, true},
        {"TAB_TWAIN_BASIC_SETTING", true, true, true},
        {"TAB_TWAIN_IMAGEPROCESSING_SETTING", true, true, true},
        {"TAB_OPENDIRECT_BASIC_SETTING", true, true, true},
        {"TAB_OPENDIRECT_BASIC_SETTING_Hexo", true, true, true},
        {"ABOUTDIALOG", true, false, false},
        {"TAB_BRIGHTNESS_SETTING", true, true, true},
        {"TAB_IMAGEPROCESSING_SETTING", true, true, true},
        {"TAB_OTHERS_SETTING", true, true, true},
        {"TAB_TWAIN_OTHERS_SETTING", true, true, true},
        {"TAB_BLACKRATIO_SETTING", true, false, false},
        {"SETDIALOG", true, true, true},
        {"EXTENDEDMOREDIALOG", true, true, true},
        {"MOREDIALOGEX", true, true, true},
        {"MOREDIALOG", true, true, true},
        {"EXTENDEDDIALOG", true, true, true},
        {"TAB_AUTOCOLOR_SETTING", true, false, false},
        {"TAB_SCANAREA_SETTING", true, true, true},
        {"TAB_SCANWAIT_SETTING", true, false, false},
        {"ORIENTATIONDIALOG", true, true, true},
        {"PAGESIZEDIALOG", true, true, true},
        {"PREFERENCEDIALOG", true, true, true},
        {"EXTENDEDBATCHSEPDIALOG", true, false, false},
    };
    std::vector<Export> exports;
    for (const auto& t : templates) {
        const std::string prefix = std::string("_") + t.prefix + "_";
        if (t.start) exports.push_back({prefix + "start@8"});
        if (t.exit) exports.push_back({prefix + "exit@8"});
        if (t.exitCancel) exports.push_back({prefix + "exitcancel@8"});
    }
    return exports;
}

/// What every module that carries a driver of the framework exports.
std::vector<Export> FrameworkExports() {
    return {{"VidOdez", 1},           {"SDKDialogFunc", 3},        {"_SDKNetworkDialogFunc@8"},
            {"_SDKProfileNewFunc@8"}, {"_SDKProfileDeleteFunc@8"}, {"_SDKProfileImportFunc@8"},
            {"_PROFILE_NEW_start@8"}, {"_PROFILE_NEW_exit@8"}};
}

std::vector<Export> DriverModuleExports() {
    std::vector<Export> exports = FrameworkExports();
    const Export more[] = {
        // push functions, plain where the control texts name them plainly
        {"SDKDefaultFunc"},
        {"_SDKGammaMonoReadFunc@8"},
        {"_SDKGammaRedReadFunc@8"},
        {"_SDKGammaGreenReadFunc@8"},
        {"_SDKGammaBlueReadFunc@8"},
        {"_SDKDitherAReadFunc@8"},
        {"_SDKDitherBReadFunc@8"},
        {"SDKHelpFunc"},
        {"SDKMaintenanceFunc"},
        {"SetLocaleEnable"},
        {"SDKAddPageSize"},
        {"SDKDeletePageSize"},
        {"SDKCustomAutoSize"},
        {"SDKAddPreference"},
        {"SDKDeletePreference"},
        {"SDKGammaDlgFunc"},
        {"SDKOpenGammaFunc"},
        {"SDKCustomDropoutFrontFunc"},
        {"SDKCustomDropoutBackFunc"},
        {"SDKRescanFunc"},
        // the sheets' own callbacks
        {"_OnSDKDialogOpen@8"},
        {"_OnSDKDialogClose@8"},
        {"_OnSDKDialogCancel@8"},
    };
    exports.insert(exports.end(), std::begin(more), std::end(more));
    const std::vector<Export> callbacks = DialogCallbacks();
    exports.insert(exports.end(), callbacks.begin(), callbacks.end());
    return exports;
}

std::vector<Module> ModulesOfThisWordSize() {
    const std::vector<Export> comServer = {
        {"DllCanUnloadNow"}, {"DllGetClassObject"}, {"DllRegisterServer"}, {"DllUnregisterServer"}};
    if constexpr (sizeof(void*) == 8) {
        return {
            {L"QX41SVC.dll",
             {{"DeviceArrival", 1},
              {"EntryPointInst", 2},
              {"EntryPointUserMessage", 3},
              {"EntryPointUserMessageDisplay", 4},
              {"EntryPointUserMessageShutDown", 5},
              {"GetNotification", 6},
              {"Initialize", 7}}},
            {L"QX41CPL.dll", {{"EnumStiPropPages"}}},
        };
    } else {
        return {
            {L"QX410.pxn", DriverModuleExports()},
            {L"SDKTest.pxn", FrameworkExports()},
            {L"VlmVSMirva.dll",
             {{"ExecWrite"},
              {"ExecRead"},
              {"ExecNone"},
              {"CreateVirtualScan"},
              {"DestroyVirtualScan"},
              {"SetSenseData"},
              {"GetSenseData"},
              {"SetDriverInformation"},
              {"SetNotifyErrorInfo"},
              {"SetSimulationMode"},
              {"IsSimulationMode"}}},
            {L"JobCommon.dll", comServer},
            {L"JobEnrollUI.dll", comServer},
            {L"QX410.dll", {{"GetFunctionID"}, {"InitJob"}}},
            {L"JobUninst.dll", {{"UninstInitialize"}, {"JobUninstX"}, {"UninstUnInitialize"}}},
        };
    }
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

TEST(ExportLists, EachModuleExportsWhatItsCallersLookUpAndNothingElse) {
    for (const Module& module : ModulesOfThisWordSize()) {
        const std::string file = Narrow(module.file);
        const std::wstring path = Locate(module.file);
        ASSERT_FALSE(path.empty()) << file << " is not where the loader looks";
        const std::optional<ExportTable> table = PeFile(ReadWhole(path)).Exports();
        ASSERT_TRUE(table.has_value()) << file << " has no readable export table";
        ExportTable unexpected = *table;
        for (const Export& e : module.exports) {
            const auto found = table->find(e.name);
            if (found == table->end()) {
                ADD_FAILURE() << file << " does not export " << e.name;
                continue;
            }
            if (e.ordinal) {
                EXPECT_EQ(found->second, e.ordinal) << file << ": " << e.name;
            }
            unexpected.erase(e.name);
        }
        for (const auto& [name, ordinal] : unexpected)
            ADD_FAILURE() << file << " also exports " << name << " (ordinal " << ordinal << ")";
    }
}

}  // namespace
