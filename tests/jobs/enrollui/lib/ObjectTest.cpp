// The GUI object's properties and its refusals, through its interfaces as a host holds them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "GuiRig.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

SAFEARRAY* Bytes(ULONG count) {
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_I1, 0, count);
    char* data = nullptr;
    ::SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < count; ++i) data[i] = static_cast<char>('a' + i);
    ::SafeArrayUnaccessData(array);
    return array;
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

/// The whole file, or nothing when there is none.
std::string ReadAll(const std::string& path) {
    std::string all;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            all.append(block, n);
        std::fclose(file);
    }
    return all;
}

}  // namespace

TEST(GuiObject, TheTraceLogOpensOnlyWithWriteLogAndEndsWithTheObject) {
    GuiRig rig;
    const char* key = "Software\\Velmo Electronics Inc.\\JobEnrollUI\\General";
    const std::string dashes(78, '-');
    const std::string banner = dashes + "\r\n" +
                               "---------------JobEnrollTool Application Start\t\t"
                               "------------------------------\r\n" +
                               dashes + "\r\n";
    const struct {
        int writeLog;             // -1: no value
        const char* logFileName;  // null: no value
        const char* file;         // where the log goes; null: nowhere
    } cases[] = {
        {-1, "gui-object-named.log", nullptr},
        {0, "gui-object-named.log", nullptr},
        {1, nullptr, "JobEnrlQX-410.log"},
        {1, "gui-object-named.log", "gui-object-named.log"},
    };
    const char* files[] = {"JobEnrlQX-410.log", "gui-object-named.log"};
    for (const auto& c : cases) {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, key);
        if (c.writeLog >= 0) {
            const DWORD value = static_cast<DWORD>(c.writeLog);
            ::RegSetKeyValueA(HKEY_CURRENT_USER, key, "WriteLog", REG_DWORD, &value, sizeof value);
        }
        if (c.logFileName)
            ::RegSetKeyValueA(HKEY_CURRENT_USER, key, "LogFileName", REG_SZ, c.logFileName,
                              static_cast<DWORD>(std::strlen(c.logFileName) + 1));
        for (const char* name : files) ::DeleteFileA(TempPath(name).c_str());

        ComPtr<IJobEnrollGUI> gui;
        ASSERT_EQ(::CoCreateInstance(CLSID_JobEnrollGUI, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IJobEnrollGUI, &gui),
                  S_OK);
        ASSERT_EQ(gui->Initialize(rig.jobs.Get()), S_OK);
        gui.Reset();

        for (const char* name : files) {
            const std::string log = ReadAll(TempPath(name));
            if (!c.file || std::strcmp(c.file, name) != 0) {
                EXPECT_EQ(log, "") << name;
                continue;
            }
            // Each line carries the trace prefix: the texts are compared from behind it.
            std::string texts;
            for (std::size_t at = 0; at < log.size();) {
                const std::size_t end = log.find("\r\n", at);
                const std::string line = log.substr(at, end - at);
                const std::size_t text = line.find("]  ");
                texts += (text == std::string::npos ? line : line.substr(text + 3)) + "\r\n";
                at = end == std::string::npos ? log.size() : end + 2;
            }
            EXPECT_EQ(texts, banner + "CJobEnrollGUI::FinalRelease()\r\n") << name;
        }
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, key);
}

TEST(GuiObject, DefaultDriverSettingTakesByteArraysOnly) {
    GuiRig rig;
    Variant empty;
    EXPECT_EQ(rig.gui->get_DefaultDriverSetting(&empty), S_OK);
    EXPECT_EQ(empty.Raw().vt, VT_EMPTY);

    Variant none;
    none.Raw().vt = VT_ARRAY | VT_I1;
    none.Raw().parray = Bytes(0);
    EXPECT_EQ(rig.gui->put_DefaultDriverSetting(*none), E_OUTOFMEMORY);
    EXPECT_EQ(rig.gui->put_DefaultDriverSetting(*Variant::Text(L"x")), E_INVALIDARG);

    SAFEARRAY* three = Bytes(3);
    VARIANT byReference;
    byReference.vt = VT_ARRAY | VT_I1 | VT_BYREF;
    byReference.pparray = &three;
    EXPECT_EQ(rig.gui->put_DefaultDriverSetting(byReference), E_INVALIDARG);

    Variant bytes;
    bytes.Raw().vt = VT_ARRAY | VT_I1;
    bytes.Raw().parray = three;
    ASSERT_EQ(rig.gui->put_DefaultDriverSetting(*bytes), S_OK);
    Variant back;
    ASSERT_EQ(rig.gui->get_DefaultDriverSetting(&back), S_OK);
    ASSERT_EQ(back.Raw().vt, VT_ARRAY | VT_I1);
    EXPECT_EQ(back.Raw().parray->rgsabound[0].cElements, 3u);
    EXPECT_EQ(rig.gui->get_DefaultDriverSetting(&back), E_INVALIDARG);  // already holds a value
}

TEST(GuiObject, PropertiesKeepWhatTheirTableSays) {
    GuiRig rig;
    long value = -7;
    EXPECT_EQ(rig.gui->get_DisableFunctionID(3, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rig.gui->put_DisableFunctionID(3, 1), S_OK);
    EXPECT_EQ(rig.gui->get_DisableFunctionID(3, &value), S_OK);
    EXPECT_EQ(value, 1);

    EXPECT_EQ(rig.gui->put_AttachedMailSize(20), S_OK);
    EXPECT_EQ(rig.gui->get_AttachedMailSize(&value), S_OK);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(rig.gui->get_WarningSize(&value), S_OK);
    EXPECT_EQ(value, 1000000);

    value = -7;
    EXPECT_EQ(rig.gui->get_DisableMonitor(&value), S_OK);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(rig.gui->get_FixedFunction(nullptr), E_INVALIDARG);

    DATE date = 0;
    for (long index : {2L, -1L}) {
        EXPECT_EQ(rig.gui->get_CopyRight(index, &date), E_INVALIDARG);
        EXPECT_EQ(rig.gui->put_CopyRight(index, 39000.0), E_INVALIDARG);
    }
    EXPECT_EQ(rig.gui->put_CopyRight(1, 39448.0), S_OK);  // 2008-01-01
    EXPECT_EQ(rig.gui->get_CopyRight(1, &date), S_OK);
    EXPECT_DOUBLE_EQ(date, 39448.0);
    EXPECT_EQ(rig.gui->put_CopyRight(0, 1e10), E_INVALIDARG);  // cannot be a date

    Bstr name;
    ComPtr<IJobEnrollGUI> fresh;
    ASSERT_EQ(::CoCreateInstance(CLSID_JobEnrollGUI, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IJobEnrollGUI, &fresh),
              S_OK);
    EXPECT_EQ(fresh->get_JobRunnerMutexName(&name), S_OK);
    EXPECT_EQ(static_cast<BSTR>(name), nullptr);
    EXPECT_EQ(fresh->Initialize(nullptr), E_INVALIDARG);
}

TEST(GuiObject, LaterInterfacesNumberTheirMembersFromOne) {
    GuiRig rig;
    const struct {
        const IID* iid;
        const wchar_t* name;
        DISPID id;
    } cases[] = {{&IID_IJobEnrollGUI, L"CopyDialog", 10},
                 {&IID_IJobEnrollGUI2, L"CopyDialog2", 1},
                 {&IID_IJobEnrollGUI3, L"CopyDialog3", 3},
                 {&IID_IJobEnrollGUI4, L"ControlDialog4", 1}};
    for (const auto& c : cases) {
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(rig.gui->QueryInterface(*c.iid, &dispatch), S_OK);
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id) << testsupport::Narrow(c.name);
    }
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(rig.gui.As(&errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IJobEnrollGUI), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IJobEnrollGUI2), S_FALSE);
}

TEST(GuiObject, CopyDialogRefusesAWrongRangeBeforeOpening) {
    GuiRig rig;
    testsupport::ExpectBox(L"max<=min");
    testsupport::ExpectBox(L"min<0");
    ComPtr<IJobEnrollGUI2> gui2;
    ASSERT_EQ(rig.gui.As(&gui2), S_OK);
    EXPECT_EQ(gui2->CopyDialog2(3, 5, 5), S_OK);
    EXPECT_EQ(gui2->CopyDialog2(3, -1, 5), S_OK);
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"max<=min");
    EXPECT_EQ(boxes[0].caption, L"Error");
    EXPECT_EQ(boxes[1].text, L"min<0");

    ComPtr<IJobEnrollGUI4> gui4;
    ASSERT_EQ(rig.gui.As(&gui4), S_OK);
    EXPECT_EQ(gui4->ControlDialog4(1), S_OK);
}

TEST(GuiObject, AConnectedSinkIsAskedAboutTheScanner) {
    GuiRig rig;
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(rig.gui.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IJobEnrollGUIEvents, &point), S_OK);
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(::IsEqualIID(iid, DIID__IJobEnrollGUIEvents));

    // The container lists that one point, and only it.
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.Get());
    listed[0]->Release();
    EXPECT_EQ(points->Next(1, listed, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    ASSERT_EQ(points->Reset(), S_OK);
    ComPtr<IEnumConnectionPoints> copy;
    ASSERT_EQ(points->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Skip(1), S_OK);
    EXPECT_EQ(copy->Skip(1), S_FALSE);
    EXPECT_EQ(points->Next(1, listed, nullptr), S_OK);
    listed[0]->Release();
}

/// The default value (null name) or a named string value of a key of the classes root; "-" when
/// the key or value is absent.
std::wstring ClassesValue(const wchar_t* key, const wchar_t* name = nullptr) {
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"-";
    return value;
}

bool ClassesKeyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(opened);
    return true;
}

TEST(GuiObject, RegistersItsClassAndUnregistersEveryKeyButTheClassesParent) {
    GuiRig rig;  // registers the library
    const wchar_t* clsidKey = L"CLSID\\{FA71857C-2991-4E20-8317-8078A9F8BB57}";
    const std::wstring inproc = std::wstring(clsidKey) + L"\\InprocServer32";
    const std::wstring programmable = std::wstring(clsidKey) + L"\\Programmable";
    const struct {
        std::wstring key;
        const wchar_t* name;
        const wchar_t* value;
    } values[] = {
        {L"JobEnrollUI.JobEnrollGUI.1", nullptr, L"JobEnrollGUI Class"},
        {L"JobEnrollUI.JobEnrollGUI.1\\CLSID", nullptr, L"{FA71857C-2991-4E20-8317-8078A9F8BB57}"},
        {L"JobEnrollUI.JobEnrollGUI", nullptr, L"JobEnrollGUI Class"},
        {L"JobEnrollUI.JobEnrollGUI\\CLSID", nullptr, L"{FA71857C-2991-4E20-8317-8078A9F8BB57}"},
        {L"JobEnrollUI.JobEnrollGUI\\CurVer", nullptr, L"JobEnrollUI.JobEnrollGUI.1"},
        {clsidKey, nullptr, L"JobEnrollGUI Class"},
        {std::wstring(clsidKey) + L"\\ProgID", nullptr, L"JobEnrollUI.JobEnrollGUI.1"},
        {std::wstring(clsidKey) + L"\\VersionIndependentProgID", nullptr,
         L"JobEnrollUI.JobEnrollGUI"},
        {inproc, L"ThreadingModel", L"Apartment"},
        {std::wstring(clsidKey) + L"\\TypeLib", nullptr, L"{9DE22A98-39CC-4151-BB58-46B3D42D9ECE}"},
    };
    for (const auto& v : values)
        EXPECT_EQ(ClassesValue(v.key.c_str(), v.name), v.value) << testing::PrintToString(v.key);
    EXPECT_NE(ClassesValue(inproc.c_str()).find(L"JobEnrollUI.dll"), std::wstring::npos);
    EXPECT_TRUE(ClassesKeyExists(programmable.c_str()));
    EXPECT_TRUE(ClassesKeyExists(L"TypeLib\\{9DE22A98-39CC-4151-BB58-46B3D42D9ECE}\\1.0"));
    // A client finds the library by its identifier, and it is the one the module carries.
    ComPtr<ITypeLib> types;
    ASSERT_EQ(::LoadRegTypeLib(LIBID_JOBENROLLUILib, 1, 0, LOCALE_NEUTRAL, &types), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(types->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(::IsEqualGUID(attributes->guid, LIBID_JOBENROLLUILib));
    types->ReleaseTLibAttr(attributes);
    ComPtr<ITypeInfo> coclass;
    EXPECT_EQ(types->GetTypeInfoOfGuid(CLSID_JobEnrollGUI, &coclass), S_OK);
    types.Reset();

    HMODULE library = ::GetModuleHandleW(L"JobEnrollUI.dll");
    ASSERT_TRUE(library);
    using Entry = HRESULT(WINAPI*)();
    const auto entry = [&](const char* name) {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    };
    ASSERT_EQ(entry("DllUnregisterServer")(), S_OK);
    for (const wchar_t* key : {L"JobEnrollUI.JobEnrollGUI.1", L"JobEnrollUI.JobEnrollGUI", clsidKey,
                               L"TypeLib\\{9DE22A98-39CC-4151-BB58-46B3D42D9ECE}"})
        EXPECT_FALSE(ClassesKeyExists(key)) << testing::PrintToString(std::wstring(key));
    EXPECT_TRUE(ClassesKeyExists(L"CLSID"));
    EXPECT_EQ(entry("DllRegisterServer")(), S_OK);  // for the tests that follow
    EXPECT_TRUE(ClassesKeyExists(clsidKey));
}

TEST(GuiObject, RefusesToBeAggregated) {
    GuiRig rig;  // registers the library
    // Any object serves as the outer one: the refusal comes before it is used.
    ComPtr<IUnknown> outer;
    ASSERT_EQ(rig.jobs.As(&outer), S_OK);
    IUnknown* inner = nullptr;
    EXPECT_EQ(::CoCreateInstance(CLSID_JobEnrollGUI, outer.Get(), CLSCTX_INPROC_SERVER,
                                 IID_IUnknown, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(inner, nullptr);
    if (inner) inner->Release();
}
