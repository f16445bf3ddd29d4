/*
 * Declares one COM object made of several pieces. CJobEnrollGUI implements the first interface
 * itself, while the later ones are answered by small member objects that forward each call back to
 * it, so the state stays in the one object. The scanner event takes the opposite way: it enters
 * through the CGuiOwner override and goes on to the connection point member, which holds the
 * sinks. After construction the parameterless Initialize() has to succeed before the object is
 * used.
 */
#pragma once
// The GUI library's COM object: its properties fill the settings record that every dialog gets,
// its methods open the dialogs and show what they raise, and its one connection point carries the
// scanner probe's question to the host.

#include <memory>
#include <vector>

#include "JobEnrollUI.h"
#include "DualPart.h"
#include "enrollui/base/GuiSettings.h"

namespace enrollui {

class CJobEnrollGUI;

/// The connection point of _IJobEnrollGUIEvents.
class CGuiEventsPoint final : public IConnectionPoint {
public:
    // Only binds the reference. As a member of CJobEnrollGUI, the point is constructed while its
    // owner is still being built, so nothing may be called on the owner here.
    explicit CGuiEventsPoint(CJobEnrollGUI& owner) : m_owner(owner) {}
    ~CGuiEventsPoint();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // A sink is kept as an IDispatch pointer because the event is raised by DISPID, and the cookie
    // is the caller's key for Unadvise.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

    /// Calls DISPID 1 of every sink with a reference to `connected`.
    void FireScannerConnected(long& connected);

private:
    // A raw pointer carries no reference of its own: copying or erasing a Sink changes no count,
    // so code that adds or removes one must balance AddRef and Release itself.
    struct Sink {
        DWORD cookie;
        IDispatch* dispatch;
    };
    CJobEnrollGUI& m_owner;
    std::vector<Sink> m_sinks;
    // Starts at 1, so the first connection does not get 0, which hosts commonly use to mean "not
    // connected".
    DWORD m_nextCookie = 1;
};

class CJobEnrollGUI final : public CDualPart<IJobEnrollGUI>,
                            public ISupportErrorInfo,
                            public IConnectionPointContainer,
                            public CGuiOwner {
public:
    // A constructor can return no HRESULT, so the refusal of an outer object has to come from
    // Initialize() afterwards.
    explicit CJobEnrollGUI(IUnknown* outer);
    ~CJobEnrollGUI();
    /// Refuses an outer object: the object's interfaces answer for themselves only.
    HRESULT Initialize();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Several bases derive from IUnknown, so a plain conversion would be ambiguous. The cast picks
    // one path, and using it throughout keeps the object's COM identity a single pointer.
    IUnknown* Inner() { return static_cast<IJobEnrollGUI*>(this); }

    // IJobEnrollGUI
    HRESULT STDMETHODCALLTYPE DoModal(long JobNo) override;
    // An interface method, told apart from the parameterless Initialize() above by its argument
    // alone. The two are separate steps.
    HRESULT STDMETHODCALLTYPE Initialize(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE AboutDialog() override;
    // By COM's rule the string handed out belongs to the caller, who frees it, so a getter must
    // return a fresh BSTR and not one that the object still uses.
    HRESULT STDMETHODCALLTYPE get_JobRunnerFileName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_JobRunnerFileName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_DefaultDriverSetting(VARIANT* pVal) override;
    // The VARIANT stays the caller's. To keep its content beyond the call, the object needs a deep
    // copy such as VariantCopy makes.
    HRESULT STDMETHODCALLTYPE put_DefaultDriverSetting(VARIANT newVal) override;
    HRESULT STDMETHODCALLTYPE get_DisableFunctionID(long FunctionID, long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DisableFunctionID(long FunctionID, long newVal) override;
    HRESULT STDMETHODCALLTYPE get_FixedFunction(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_FixedFunction(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_TwainDriverName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_TwainDriverName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_JobRunnerMutexName(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_JobRunnerMutexName(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE CopyDialog(long SrcJobNo) override;
    HRESULT STDMETHODCALLTYPE ControlDialog1() override;
    HRESULT STDMETHODCALLTYPE ControlDialog2() override;
    HRESULT STDMETHODCALLTYPE HelpDialog(wireHWND hwnd) override;
    HRESULT STDMETHODCALLTYPE get_CopyRight(long index, DATE* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CopyRight(long index, DATE newVal) override;
    HRESULT STDMETHODCALLTYPE get_AttachedMailSize(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AttachedMailSize(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_WarningSize(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_WarningSize(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_DisableMonitor(long* pVal) override;
    HRESULT STDMETHODCALLTYPE put_DisableMonitor(long newVal) override;
    HRESULT STDMETHODCALLTYPE get_data(BSTR key, VARIANT* pVal) override;
    HRESULT STDMETHODCALLTYPE put_data(BSTR key, VARIANT newVal) override;

    // Behind IJobEnrollGUI2 to IJobEnrollGUI4.
    HRESULT CopyDialog2(long SrcJobNo, long min, long max);
    // These have no COM calling convention and sit in no interface; clients reach them through the
    // member parts below.
    HRESULT DoModal2(long JobNo);
    HRESULT ControlDialog3();
    HRESULT ControlDialog4(long flag);

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;
    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    void FireScannerConnected(long& connected) override {
        m_events.FireScannerConnected(connected);
    }

private:
    HRESULT FinalConstruct();
    void FinalRelease();
    template <typename Dialog>
    HRESULT RunDialog(Dialog&& run);

    // A member and not a base, so no cast from CJobEnrollGUI reaches this interface:
    // QueryInterface has to hand out the member itself. The part lives exactly as long as the
    // object around it.
    class CGui2 final : public CDualPart<IJobEnrollGUI2> {
    public:
        explicit CGui2(CJobEnrollGUI& gui) : CDualPart(*gui.Inner()), m_gui(gui) {}
        HRESULT STDMETHODCALLTYPE CopyDialog2(long src, long min, long max) override {
            return m_gui.CopyDialog2(src, min, max);
        }

    private:
        CJobEnrollGUI& m_gui;
    };
    class CGui3 final : public CDualPart<IJobEnrollGUI3> {
    public:
        explicit CGui3(CJobEnrollGUI& gui) : CDualPart(*gui.Inner()), m_gui(gui) {}
        HRESULT STDMETHODCALLTYPE DoModal2(long job) override { return m_gui.DoModal2(job); }
        HRESULT STDMETHODCALLTYPE ControlDialog3() override { return m_gui.ControlDialog3(); }
        // Runs the same code as CopyDialog2 of IJobEnrollGUI2, so a change there shows through
        // both interfaces.
        HRESULT STDMETHODCALLTYPE CopyDialog3(long src, long min, long max) override {
            return m_gui.CopyDialog2(src, min, max);
        }

    private:
        CJobEnrollGUI& m_gui;
    };
    class CGui4 final : public CDualPart<IJobEnrollGUI4> {
    public:
        explicit CGui4(CJobEnrollGUI& gui) : CDualPart(*gui.Inner()), m_gui(gui) {}
        HRESULT STDMETHODCALLTYPE ControlDialog4(long flag) override {
            return m_gui.ControlDialog4(flag);
        }

    private:
        CJobEnrollGUI& m_gui;
    };

    // Declared first, hence destroyed last among the members: the object still counts while the
    // others are torn down.
    qx::com::ObjectCount m_count;
    // The creator starts out holding this first reference and has to release it.
    LONG m_references = 1;
    bool m_aggregated;
    bool m_constructed = false;  // FinalRelease undoes only what FinalConstruct did
    std::unique_ptr<CGuiSettings> m_settings;
    CGui2 m_gui2;
    CGui3 m_gui3;
    CGui4 m_gui4;
    CGuiEventsPoint m_events;
};

}  // namespace enrollui
