// The GUI object's properties and its refusals, through its interfaces as a host holds them.

#include <gtest/gtest.h>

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

}  // namespace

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
