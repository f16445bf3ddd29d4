// JobCommon.dll as its clients meet it: the class objects straight from the library, late binding
// through the type library, and the registration and backup files that other programs read.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "jobstore/JobCommon.h"
#include "jobstoretest/Com.h"

using namespace jobstoretest;

namespace {

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();

// Loads the DLL and finds its entry points by name, without COM's help. Interface pointers run
// code inside the module, so they must be released before the destructor frees it. The tests
// therefore declare the Library first: locals are destroyed in reverse order, and the pointers go
// before it.
struct Library {
    Library() : module(::LoadLibraryW(L"JobCommon.dll")) {
        getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(::GetProcAddress(module, "DllGetClassObject")));
        canUnloadNow = reinterpret_cast<CanUnloadNow>(
            reinterpret_cast<void*>(::GetProcAddress(module, "DllCanUnloadNow")));
    }
    ~Library() { ::FreeLibrary(module); }
    std::wstring Path() const {
        wchar_t path[MAX_PATH];
        ::GetModuleFileNameW(module, path, MAX_PATH);
        return path;
    }
    // Goes through the class factory instead of CoCreateInstance, so neither CoInitialize nor a
    // registered class is needed. Every object gets ten slots and the same scanner name, which
    // becomes part of the store's key ("QX-410-JobKit"), so objects from separate calls see the
    // same stored jobs.
    ComPtr<IJobs> Jobs() const {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(CLSID_Jobs, IID_IClassFactory, &factory), S_OK);
        ComPtr<IJobs> jobs;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IJobs, &jobs), S_OK);
        jobs->put_NumOfJob(10);
        Bstr name(L"QX-410");
        jobs->put_scanner_name(name);
        return jobs;
    }
    HMODULE module;
    // Stays null if the export is not found, which is why the first test asserts it before use.
    GetClassObject getClassObject = nullptr;
    CanUnloadNow canUnloadNow = nullptr;
};

// Returns the program's exit code, or a value that cannot pass for success: 0xFFFFFFFF if it did
// not start, 0xFFFFFFFE if no code could be read. The wait ends after 30 seconds; a program still
// running then yields STILL_ACTIVE (259), which also fails a comparison with 0.
DWORD RunProgram(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line buffer, so it gets a modifiable copy.
    std::wstring line = commandLine;
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 0xFFFFFFFF;
    ::WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0xFFFFFFFE;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends the folder with a backslash, so the name can follow directly.
    return std::wstring(folder) + name;
}

std::string ReadAll(const std::wstring& path) {
    // Binary mode keeps each \r\n as it is; the backup tests compare whole files byte for byte.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::wstring& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // another program or restore opens it.
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

bool KeyExists(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    // Any failure to open counts as absent, not just a missing key.
    if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

void StoreJob(IJobs* jobs, long number, long functionId, const wchar_t* title) {
    ComPtr<IJob> job;
    jobs->get_Job(number, &job);
    Bstr fid(L"function id");
    job->put_data(fid, *Variant::I4(functionId));
    Bstr name(L"title");
    job->put_data(name, *Variant::Text(title));
    // Each job also gets a password with a recognisable text, which the backup test later searches
    // for in the file.
    Bstr password(L"password");
    job->put_data(password, *Variant::Text(L"hidden"));
    ASSERT_EQ(job->write(), S_OK);
}

}  // namespace

TEST(Library, ServesItsClassesWithoutComOrRegistration) {
    Library library;
    ASSERT_TRUE(library.getClassObject);
    {
        // The inner block releases every object before the second DllCanUnloadNow call. While jobs
        // lives the answer must be S_FALSE; afterwards it must be S_OK, or COM could never unload
        // the DLL.
        auto jobs = library.Jobs();
        StoreJob(jobs.Get(), 1, 5, L"Start");
        EXPECT_EQ(library.canUnloadNow(), S_FALSE);
        ComPtr<ISupportErrorInfo> errors;
        ASSERT_EQ(jobs.As(&errors), S_OK);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IJobs), S_OK);
        // S_FALSE is the regular "no" here: this object reports rich errors for IJobs, not for
        // IJob.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IJob), S_FALSE);
    }
    EXPECT_EQ(library.canUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(library.getClassObject(CLSID_Job, IID_IClassFactory, &factory), S_OK);
    ComPtr<IUnknown> inner;
    IUnknown* outer =
        reinterpret_cast<IUnknown*>(factory.Get());  // any object serves as the outer one here
    // Under COM's aggregation rule an outer object may ask only for IUnknown at creation. Asking
    // for IJob is refused, while the same call with IID_IUnknown succeeds.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IJob, &inner), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(outer, IID_IUnknown, &inner), S_OK);
    ComPtr<IJob> job;
    // The inner IUnknown answers for the object itself, so IJob is reached without involving the
    // outer one.
    ASSERT_EQ(inner.As(&job), S_OK);
    Bstr help;
    EXPECT_EQ(job->HelpOfFunctionIDEnum(SCAN_TO_PC, &help), S_OK);
    // An interface id is not a class id, so the library has no factory for it.
    EXPECT_EQ(library.getClassObject(IID_IJob, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE);
}

// The type library as late-bound clients and type browsers read it from the built module: its
// identity, every enumeration with its members, which class may be created, and the members of
// IJobs in their vtable slots with their dispatch ids.
TEST(Library, ItsTypeLibraryHoldsTheEnumerationsAndTheInterfaceSlots) {
    Library library;
    ComPtr<ITypeLib> types;
    // REGKIND_NONE loads the type library without registering it, so this test leaves the registry
    // alone.
    ASSERT_EQ(::LoadTypeLibEx(library.Path().c_str(), REGKIND_NONE, &types), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(types->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(::IsEqualGUID(attributes->guid, LIBID_JOBCOMMONLib));
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, 0x0409u);
    types->ReleaseTLibAttr(attributes);
    Bstr name, help;
    // Index -1 asks for the documentation of the library itself, not of one of its types.
    ASSERT_EQ(types->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.Text(), L"JOBCOMMONLib");
    // rfind with position 0 tests for a prefix only; whatever text follows it is left open.
    EXPECT_EQ(help.Text().rfind(L"JobCommon 1.0 ", 0), 0u) << testing::PrintToString(help.Text());

    // The maps make the order of the types irrelevant, but the vectors keep member order, so
    // swapping two members of an enumeration fails the comparison even if their values stay the
    // same.
    std::map<std::wstring, std::vector<std::pair<std::wstring, long>>> enums;
    std::map<std::wstring, WORD> classFlags;
    for (UINT i = 0; i < types->GetTypeInfoCount(); ++i) {
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(types->GetTypeInfo(i, &info), S_OK);
        TYPEATTR* type = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&type), S_OK);
        Bstr typeName;
        info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
        if (type->typekind == TKIND_COCLASS) classFlags[typeName.Text()] = type->wTypeFlags;
        if (type->typekind == TKIND_ENUM) {
            auto& members = enums[typeName.Text()];
            for (WORD v = 0; v < type->cVars; ++v) {
                VARDESC* var = nullptr;
                ASSERT_EQ(info->GetVarDesc(v, &var), S_OK);
                Bstr member;
                info->GetDocumentation(var->memid, &member, nullptr, nullptr, nullptr);
                // The constant may be stored as another integer type; converting it to VT_I4 gives
                // one form to compare.
                Variant value;
                ::VariantChangeType(&value.Raw(), var->lpvarValue, 0, VT_I4);
                members.emplace_back(member.Text(), value.Raw().lVal);
                info->ReleaseVarDesc(var);
            }
        }
        // Each description taken from a type info has to be returned to the same type info, so
        // this comes after the last use of type.
        info->ReleaseTypeAttr(type);
    }
    const std::map<std::wstring, std::vector<std::pair<std::wstring, long>>> expected = {
        {L"FUNCTION_ID",
         {{L"SCAN_TO_PC", 0},
          {L"SCAN_TO_MAIL", 1},
          {L"SCAN_TO_PR", 2},
          {L"SCAN_TO_PC_RUNAPP", 3},
          {L"SCAN_TO_MAPI", 4},
          {L"SCANNER_START", 5},
          {L"SCANNER_STOP", 6},
          {L"LAUNCHER", 7},
          {L"NONE", 8}}},
        {L"FILETYPE_ID", {{L"BMP", 0}, {L"JPEG", 1}, {L"PDF", 2}, {L"TIFF", 3}}},
        {L"OCRLANGUAGE_ID",
         {{L"JAPANESE", 0},
          {L"ENGLISH", 1},
          {L"JAPAESE_ENGLISH", 2},
          {L"SPANISH", 3},
          {L"FRENCH", 4},
          {L"GERMAN", 5},
          {L"ITALY", 6},
          {L"DUTCH", 7},
          {L"CHINESE_SIMPLIFIED", 8},
          {L"CHINESE_TRADITIONAL", 9}}},
        {L"SMTP_ID", {{L"NOMAL", 0}, {L"LOGIN", 1}, {L"POP", 2}, {L"PLAIN", 3}, {L"CRAM_MD5", 4}}},
        {L"PRINTSIZE_ID", {{L"ACTUALSIZE", 0}, {L"PAPERSIZE", 1}}},
        {L"HKEYID", {{L"CURRENT_USER", 0}, {L"LOCAL_MACHINE", 1}}},
    };
    EXPECT_EQ(enums, expected);
    ASSERT_EQ(classFlags.size(), 2u);
    // The flag is what type browsers and late-bound clients are told. It does not bind the class
    // factory, which creates a Job on request in the test above.
    EXPECT_TRUE(classFlags[L"Jobs"] & TYPEFLAG_FCANCREATE);
    EXPECT_FALSE(classFlags[L"Job"] & TYPEFLAG_FCANCREATE);

    // The dual interface's own half: a member's vtable slot and its dispatch id.
    ComPtr<ITypeInfo> dispatch, vtable;
    ASSERT_EQ(types->GetTypeInfoOfGuid(IID_IJobs, &dispatch), S_OK);
    HREFTYPE ref = 0;
    // For a dual interface, index -1 leads from the dispatch description to the vtable
    // description, the one whose functions carry real slot offsets.
    ASSERT_EQ(dispatch->GetRefTypeOfImplType(-1, &ref), S_OK);
    ASSERT_EQ(dispatch->GetRefTypeInfo(ref, &vtable), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(vtable->GetTypeAttr(&type), S_OK);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    std::vector<std::tuple<int, long, std::wstring, int>> members;
    for (WORD f = 0; f < type->cFuncs; ++f) {
        FUNCDESC* function = nullptr;
        ASSERT_EQ(vtable->GetFuncDesc(f, &function), S_OK);
        Bstr member;
        vtable->GetDocumentation(function->memid, &member, nullptr, nullptr, nullptr);
        // oVft is an offset in bytes, so dividing by the pointer size gives the slot: 56 / 8 in a
        // 64-bit build and 28 / 4 in a 32-bit one are both slot 7. Slots 0 to 6 belong to IUnknown
        // (three) and IDispatch (four).
        members.emplace_back(function->oVft / static_cast<int>(sizeof(void*)), function->memid,
                             member.Text(), function->invkind);
        vtable->ReleaseFuncDesc(function);
    }
    vtable->ReleaseTypeAttr(type);
    constexpr int get = INVOKE_PROPERTYGET, put = INVOKE_PROPERTYPUT, call = INVOKE_FUNC;
    // Compiled clients call by slot and late-bound ones may keep the dispatch id, so both must
    // stay fixed. The get and put of a property share an id but take two slots: scanner_name is id
    // 2 in slots 8 and 9. A member inserted in the middle would shift all slots after it.
    const std::vector<std::tuple<int, long, std::wstring, int>> slots = {
        {7, 1, L"Job", get},
        {8, 2, L"scanner_name", get},
        {9, 2, L"scanner_name", put},
        {10, 3, L"reg_parent_key", put},
        {11, 4, L"backup", call},
        {12, 5, L"restore", call},
        {13, 6, L"NumOfJob", get},
        {14, 6, L"NumOfJob", put},
        {15, 7, L"DeleteJobFromRegistry", call},
        {16, 8, L"data", get},
        {17, 8, L"data", put},
        {18, 9, L"read", call},
        {19, 10, L"write", call},
        {20, 11, L"Copy", call},
        {21, 12, L"BlankJob", get},
        {22, 13, L"AllDelete", call},
        {23, 14, L"GetTitleAndFunctionID", call},
    };
    EXPECT_EQ(members, slots);
}

TEST(Library, AnswersLateBoundCallsByMemberName) {
    ::CoInitialize(nullptr);
    {
        // The block ends before CoUninitialize, so the interfaces are released and the library
        // freed while COM is still initialised.
        Library library;
        auto jobs = library.Jobs();
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(jobs.As(&dispatch), S_OK);
        // GetIDsOfNames takes non-const strings, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"NumOfJob")};
        DISPID id = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, 6);
        DISPPARAMS none{};
        Variant result;
        // A property get without arguments needs only the empty DISPPARAMS. The 10 it returns is
        // the slot count set by Library::Jobs.
        ASSERT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                   &result, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(result.Raw().lVal, 10);
    }
    ::CoUninitialize();
}

TEST(Library, RegistersForScriptsAndUnregistersEveryKey) {
    Library library;
    const std::wstring dll = library.Path();
    using Entry = HRESULT(WINAPI*)();
    auto enter = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(::GetProcAddress(library.module, "DllRegisterServer")));
    // Registers twice, first by a direct call and then through regsvr32, so registering over
    // existing entries must succeed as well.
    ASSERT_EQ(enter(), S_OK);
    ASSERT_EQ(RunProgram(L"regsvr32.exe /s \"" + dll + L"\""), 0u);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"JobCommon.Jobs\\CurVer"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT,
                          L"CLSID\\{E2174FE6-4CD6-4921-A3C2-43E671519767}\\InprocServer32"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\{0AF0931B-5840-4401-8348-C5452B7B58B5}"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"JobCommon.JobControl"));

    const std::wstring script = TempPath(L"jobs-late-bound.vbs");
    // CreateObject finds the class through the registration just made, and every call in the
    // script is late bound. The exit code names the check that failed: 3 for the function name of
    // id 2, 4 for the blank search, which must skip the job just written at 4 and give 5, and 5
    // for the common value.
    WriteAll(script,
             "Set jobs = CreateObject(\"JobCommon.Jobs\")\r\n"
             "jobs.NumOfJob = 10\r\n"
             "jobs.scanner_name = \"QX-410\"\r\n"
             "Set job = jobs.Job(4)\r\n"
             "job.data(\"function id\") = 2\r\n"
             "job.data(\"title\") = \"From a script\"\r\n"
             "job.write\r\n"
             "jobs.data(\"RegistedJobNo0\") = 4\r\n"
             "jobs.write\r\n"
             "Set again = jobs.Job(4)\r\n"
             "If again.data(\"function id name\") <> \"ScanToPrint\" Then WScript.Quit 3\r\n"
             "If jobs.BlankJob(4) <> 5 Then WScript.Quit 4\r\n"
             "If jobs.data(\"RegistedJobNo0\") <> 4 Then WScript.Quit 5\r\n"
             "WScript.Quit 0\r\n");
    EXPECT_EQ(RunProgram(L"cscript.exe //nologo \"" + script + L"\""), 0u);
    // The script ran in its own process, so what this object reads can only have come through the
    // registry.
    auto jobs = library.Jobs();
    Bstr title;
    FUNCTION_ID fid = NONE;
    ASSERT_EQ(jobs->GetTitleAndFunctionID(4, &title, &fid), S_OK);
    EXPECT_EQ(title.Text(), L"From a script");
    EXPECT_EQ(fid, SCAN_TO_PR);

    ASSERT_EQ(RunProgram(L"regsvr32.exe /s /u \"" + dll + L"\""), 0u);
    // Covers the names with and without version, both class ids, the type library and an interface
    // entry; the key is printed on failure to show which one was left.
    for (const wchar_t* key : {L"JobCommon.Jobs", L"JobCommon.Jobs.1", L"JobCommon.Job",
                               L"JobCommon.Job.1", L"CLSID\\{5F2A1C3F-AF90-4B08-86C2-296F2DCAA539}",
                               L"CLSID\\{E2174FE6-4CD6-4921-A3C2-43E671519767}",
                               L"TypeLib\\{0AF0931B-5840-4401-8348-C5452B7B58B5}",
                               L"Interface\\{D27FCF1A-DEB2-4FFF-A8B6-FA503A268000}"})
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key))
            << testing::PrintToString(std::wstring(key));
}

TEST(Backup, RestoresTheSameBytesAndMeetsTheRegistryEditor) {
    Library library;
    auto jobs = library.Jobs();
    // The quotes in the title must be escaped in the backup file and restored unchanged. The jobs
    // take functions 0, 1 and 2.
    for (long n = 1; n <= 3; ++n) StoreJob(jobs.Get(), n, n - 1, L"Job with \"quotes\"");
    ASSERT_EQ(jobs->write(), S_OK);
    const std::wstring first = TempPath(L"store-1.reg");
    const std::wstring second = TempPath(L"store-2.reg");
    Bstr firstPath(first.c_str()), secondPath(second.c_str());
    ASSERT_EQ(jobs->backup(firstPath), S_OK);
    const std::string backup = ReadAll(first);
    // Requires the file to start with the REGEDIT4 line, a blank line and the store's root key, in
    // that order and with \r\n endings.
    EXPECT_EQ(backup.rfind("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics "
                           "Inc.\\QX-410-JobKit]\r\n",
                           0),
              0u);
    // The passwords written by StoreJob must not be readable in the file.
    EXPECT_EQ(backup.find("hidden"), std::string::npos);

    // The store is emptied before each way back in, so the second backup can hold only what the
    // restore or import wrote. Without this, leftover keys would hide a restore that does nothing.
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    ASSERT_EQ(jobs->restore(firstPath), S_OK);
    ASSERT_EQ(jobs->backup(secondPath), S_OK);
    EXPECT_EQ(ReadAll(second), backup);

    // The registry editor imports our backup and exports a file that our restore reads.
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    ASSERT_EQ(RunProgram(L"regedit.exe /s \"" + first + L"\""), 0u);
    ASSERT_EQ(jobs->backup(secondPath), S_OK);
    EXPECT_EQ(ReadAll(second), backup);
    // The editor's /e export uses its newer Unicode format, not the REGEDIT4 text that backup
    // writes, so restore has to read both. Comparing a fresh backup with the first one checks the
    // content without depending on the export's own layout.
    const std::wstring exported = TempPath(L"store-exported.reg");
    ASSERT_EQ(
        RunProgram(L"regedit.exe /e \"" + exported +
                   L"\" \"HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\""),
        0u);
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    Bstr exportedPath(exported.c_str());
    ASSERT_EQ(jobs->restore(exportedPath), S_OK);
    ASSERT_EQ(jobs->backup(secondPath), S_OK);
    EXPECT_EQ(ReadAll(second), backup);
}

TEST(Backup, ReportsFailuresAsHresults) {
    Library library;
    auto jobs = library.Jobs();
    Bstr otherScanner(L"QX-999");
    jobs->put_scanner_name(otherScanner);
    const std::wstring path = TempPath(L"empty-store.reg");
    Bstr file(path.c_str());
    // Nothing is stored under this scanner name, so backup reports "file not found" for the
    // missing key.
    EXPECT_EQ(jobs->backup(file), static_cast<HRESULT>(0x80070002));
    WriteAll(path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Evil]\r\n");
    // The file is well formed but names a key outside the store's own tree, and restore refuses it
    // with a code distinct from the one for invalid data below.
    EXPECT_EQ(jobs->restore(file), static_cast<HRESULT>(0x80070FA2));
    WriteAll(path, "REGEDIT4\n\n");
    // 0x8007000D is the HRESULT form of ERROR_INVALID_DATA.
    EXPECT_EQ(jobs->restore(file), static_cast<HRESULT>(0x8007000D));
    Bstr missing(L"Q:\\missing.reg");
    // Only failure is required, since the exact code depends on whether the machine has such a
    // drive.
    EXPECT_TRUE(FAILED(jobs->restore(missing)));
}
