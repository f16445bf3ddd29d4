// The ISIS filter thread: per window it hands the page's tags and data to the image-processing
// manager, and at the window's end pushes the processed page through a filter sub-stack whose
// bottom is the mini driver, which turns it back into messages on the thread's output queue.
// Tags that the filters must not see are held back and sent after the page.

#include <wrl/client.h>

#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "FilterSupport.h"
#include "sdk/Errors.h"
#include "sdk/RationalPacking.h"
#include "sdk/Trace.h"
#include "sdk/engine/FiltMini.h"
#include "sdk/engine/IPManager.h"

namespace sdk {

using Microsoft::WRL::ComPtr;

namespace {

constexpr std::uint16_t kTagJobSepDetected = 1448;
constexpr std::uint16_t kTagScanType = 1300;
constexpr std::int32_t kTransferBytes = 8192;
constexpr std::int32_t kErrFilterSetup = -4614;
constexpr std::uint32_t kMsgPrivate = 30292;

/// Page tags that the manager takes; the rest wait in the hold queue.
bool IsPageTag(std::uint16_t id) {
    switch (id) {
    case 256:
    case 257:
    case 258:
    case 259:
    case 262:
    case 266:
    case 274:
    case 277:
    case 284:
    case 286:
    case 287:
    case 292:
    case 4922:
        return true;
    default:
        return false;
    }
}

bool IsTag(const SDKMsgC* m) {
    const std::int32_t type = m->GetType();
    return type == SDK_MSG_TAG_LONG || type == SDK_MSG_TAG_RAT || type == SDK_MSG_TAG_ASCII;
}

std::int32_t ErrorOf(const SDKMsgC* m) { return static_cast<const SDKMsgErrorC*>(m)->m_lError; }

std::int32_t Address(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

/// The filter thread ended on purpose: the error is delivered already.
struct GaveUp {};

/// A COM call of the chain failed.
struct ChainFailure {};

void CheckChain(HRESULT result) {
    if (FAILED(result)) throw ChainFailure{};
}

class IsisFilterRun {
public:
    explicit IsisFilterRun(SDKDriverBaseC& driver)
        : d(driver),
          m_in(driver.m_Scan.m_pFilterIn ? *driver.m_Scan.m_pFilterIn : driver.m_DriverQueue),
          m_out(driver.m_FilterOutQueue) {
        d.m_bFilterRunning = true;
    }
    /// Gives back what the run holds, also after a failure, and sets the done event last.
    ~IsisFilterRun();
    IsisFilterRun(const IsisFilterRun&) = delete;
    IsisFilterRun& operator=(const IsisFilterRun&) = delete;

    void Run();
    /// The run failed where nothing else caught it: unless the scan's end was read or delivered
    /// already, the scan is cancelled, its input read to the end and one error `code` delivered.
    void Abandon(std::int32_t code) noexcept;

private:
    enum class State { kStart, kTags, kData, kAfterWindow };

    bool SetUp();
    void ReadFilterTags();
    /// Runs the states; answers the message that ended them (an error or the scan's end).
    std::unique_ptr<SDKMsgC> States();
    /// Each state reads one message and answers the state to go on in, or nothing once `end`
    /// holds the message that ended the run.
    std::optional<State> Step(State state, std::unique_ptr<SDKMsgC>& end);
    std::optional<State> AtStart(std::unique_ptr<SDKMsgC>& end);
    std::optional<State> InTags(std::unique_ptr<SDKMsgC>& end);
    std::optional<State> InData(std::unique_ptr<SDKMsgC>& end);
    std::optional<State> AfterWindow(std::unique_ptr<SDKMsgC>& end);
    std::unique_ptr<SDKMsgC> Read() {
        return std::unique_ptr<SDKMsgC>(m_in.GetBuffer(kWaitForever, nullptr, kTraceFilterThread));
    }
    [[noreturn]] void Fail(const SDKMsgC* taken, std::int32_t code) {
        try {
            ReleaseManager();
        } catch (...) {
            // the error to deliver is the first one
        }
        GiveBackWindowEnd();
        m_inputEnded = true;  // GiveUp reads the input through its end
        GiveUp(d, m_in, taken, m_out, code);
        m_outputEnded = true;
        throw GaveUp{};
    }
    /// A window end that was taken and not passed on: the scan thread may be waiting for it.
    void GiveBackWindowEnd() {
        if (std::exchange(m_windowEndInHand, false)) d.m_DriverQueue.FinishedWindow();
    }
    void ReleaseManager() {
        if (!m_notified) return;
        m_notified = false;
        m_manager->Notify(2);
    }
    [[noreturn]] void Unexpected(const SDKMsgC* taken) {
        SDK_TRACE(kTraceFilterThread, "unexpected message; throwing PIX_ERR_SOFTWARE\n");
        Fail(taken, PIX_ERR_SOFTWARE);
    }
    void TakeTag(std::unique_ptr<SDKMsgC> message, bool inData);
    void AddPending();
    void BatchSeparator(std::unique_ptr<SDKMsgC> error, bool startWindow, bool emptyWindow);
    void FlushHoldForSeparator();
    void WindowDone();
    void RunChain(CIPManager& manager);
    void RunPlain(CIPManager& manager);
    void Detect();
    void SendHeldTags();
    void SendToMini(std::uint32_t message, std::int32_t l1, std::int32_t l2) {
        m_mini.proc(m_mini.block, message, l1, l2);
    }
    /// Releases the manager and closes the stacks, then puts `last` when it is an error, else the
    /// scan's end, unless `deliver` is false.
    void End(std::unique_ptr<SDKMsgC> last, bool deliver);
    /// Gives back the manager's page and the mini stack, once.
    void CloseStacks() noexcept;

    SDKDriverBaseC& d;
    SDKQueueC& m_in;
    SDKQueueC& m_out;
    CIPManager* m_manager = nullptr;
    std::unique_ptr<CIPManager> m_ownManager;
    bool m_notified = false;
    bool m_windowEndInHand = false;  // a window end was taken, its page not passed on yet
    bool m_inputEnded = false;       // the input's end message has been read
    bool m_outputEnded = false;      // the end message of the output has been put
    isis::StackRecord m_mini{};
    FiltMiniInstance m_instance{};
    bool m_miniOpen = false;
    bool m_stacksClosed = false;
    SDKQueueC m_qHoldTags;
    std::unique_ptr<SDKMsgC> m_pending;
    bool m_filtersOn = false;
    bool m_genericFilter = false;
    bool m_borderOrDeskew = false;
    bool m_barOrPatch = false;
    bool m_windowHasData = false;
    bool m_uncompressed = false;
    std::int32_t m_compression = 1;
    // Bitonal, grey and colour, detection; released before COM is left.
    ComPtr<ipfilters::IQxFilterChain> m_chains[3];
    bool m_comInitialised = false;
};

SDKTagBaseC* Tag(SDKDriverBaseC& d, const char* name) { return d.FindTagByName(name); }
std::int32_t Value(SDKTagBaseC* tag, std::int32_t def) { return tag ? tag->GetLong(0) : def; }
std::string Text(SDKTagBaseC* tag) { return tag ? tag->GetAscii() : std::string(); }

void IsisFilterRun::Run() {
    m_filtersOn = d.AnyImageProcessingEnabled();
    if (m_filtersOn)
        m_comInitialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    SDK_TRACE(kTraceFilterThread, "FilterPages called.\n");
    if (d.m_Scan.m_hScanStarted) {
        SDK_TRACE(kTraceFilterThread, "Waiting for Scan Thread init function to complete");
        ::WaitForSingleObject(d.m_Scan.m_hScanStarted, INFINITE);
        SDK_TRACE(kTraceFilterThread, "Done waiting for Scan Thread init function to complete");
    }
    if (!SetUp()) return;
    std::unique_ptr<SDKMsgC> last;
    bool deliver = true;
    try {
        last = States();
    } catch (const GaveUp&) {
        deliver = false;
    } catch (int code) {
        try {
            Fail(nullptr, code);
        } catch (const GaveUp&) {
        }
        deliver = false;
    } catch (const std::bad_alloc&) {
        try {
            Fail(nullptr, PIX_ERR_NOMEM);
        } catch (const GaveUp&) {
        }
        deliver = false;
    } catch (...) {
        // An outside failure (a component's, say): one error, and nobody is left waiting.
        try {
            Fail(nullptr, PIX_ERR_SOFTWARE);
        } catch (const GaveUp&) {
        }
        deliver = false;
    }
    End(std::move(last), deliver);
}

bool IsisFilterRun::SetUp() {
    // The mini stack: the bottom of every sub-stack of this thread.
    m_instance = {0, &m_out};
    std::int32_t result = QdStackOnProc(FiltMini, &m_mini);
    if (result >= 0) result = QdStackStart(&m_mini, &m_instance);
    if (result < 0) {
        // Without it no page can pass: the scan ends with the open's error.
        m_inputEnded = true;
        GiveUp(d, m_in, nullptr, m_out, result);
        m_outputEnded = true;
        End(nullptr, false);
        return false;
    }
    m_miniOpen = true;
    try {
        if (d.m_pIPManager) {
            m_manager = d.m_pIPManager;
        } else {
            m_ownManager = std::make_unique<CIPManager>(&d);
            m_manager = m_ownManager.get();
        }
        m_manager->Notify(m_filtersOn ? 1 : 3);
        m_notified = true;
        if (m_filtersOn) ReadFilterTags();
    } catch (...) {
        CancelAndDrain(d, m_in);
        m_inputEnded = true;
        End(std::make_unique<SDKMsgErrorC>(kErrFilterSetup), true);
        return false;
    }
    return true;
}

void IsisFilterRun::ReadFilterTags() {
    SDKTagBaseC* generic = d.FindTagByID(5409);
    m_genericFilter = Value(generic, 0) != 0;
    const std::string profile = m_genericFilter ? Text(d.FindTagByID(5408)) : std::string();
    m_manager->SetProfileText(m_genericFilter ? profile.c_str() : nullptr);
    const bool barcode = Value(Tag(d, "BarcodeEnabled"), 0) != 0;
    const bool patchcode = Value(Tag(d, "PatchcodeEnabled"), 0) != 0;
    const std::string barcodeText = barcode ? Text(Tag(d, "BarcodeParameters")) : std::string();
    const std::string patchText = patchcode ? Text(Tag(d, "PatchcodeParameters")) : std::string();
    m_manager->SetBarcodeText(barcode ? barcodeText.c_str() : nullptr);
    m_manager->SetPatchcodeText(patchcode, patchcode ? patchText.c_str() : nullptr);
    m_barOrPatch = barcode || patchcode;
    const std::int32_t border = Value(Tag(d, "BlackBorderRemoval"), 0);
    const std::int32_t deskew = Value(Tag(d, "Deskew"), 0);
    m_manager->SetFilterParameters(deskew, Value(Tag(d, "DeskewFillColor"), 0),
                                   Value(Tag(d, "DeskewDirection"), 0), border,
                                   Value(Tag(d, "BlackBorderColorThreshold"), 97),
                                   Value(Tag(d, "BlackBorderColorContrast"), 100),
                                   Value(Tag(d, "BlackBorderGreyThreshold"), 70),
                                   Value(Tag(d, "BlackBorderGreyContrast"), 100));
    if (border || deskew) m_borderOrDeskew = m_genericFilter = true;
    if (m_genericFilter) m_chains[0].Attach(m_manager->BuildFilterChain(false));
    if (m_borderOrDeskew) m_chains[1].Attach(m_manager->BuildFilterChain(true));
    if (m_barOrPatch) m_chains[2].Attach(m_manager->BuildDetectionChain());
}

std::unique_ptr<SDKMsgC> IsisFilterRun::States() {
    std::unique_ptr<SDKMsgC> end;
    std::optional<State> state = State::kStart;
    while (state) state = Step(*state, end);
    m_inputEnded = true;
    return end;
}

std::optional<IsisFilterRun::State> IsisFilterRun::Step(State state,
                                                        std::unique_ptr<SDKMsgC>& end) {
    switch (state) {
    case State::kStart:
        return AtStart(end);
    case State::kTags:
        return InTags(end);
    case State::kData:
        return InData(end);
    case State::kAfterWindow:
        return AfterWindow(end);
    }
    return std::nullopt;
}

std::optional<IsisFilterRun::State> IsisFilterRun::AtStart(std::unique_ptr<SDKMsgC>& end) {
    SDK_TRACE(kTraceFilterThread, "Waiting in start state for WINDOW_START or SCAN_DONE\n");
    auto m = Read();
    switch (m->GetType()) {
    case SDK_MSG_WINDOW_START:
        m_windowHasData = false;
        m_uncompressed = false;
        m_compression = 1;
        if (const std::int32_t result = m_manager->BeginPage(); result < 0) Fail(m.get(), result);
        return State::kTags;  // the sub-stack makes the page's own window start
    case SDK_MSG_ERROR:
        if (ErrorOf(m.get()) != PIX_ERR_BATCHSEP) break;
        m_out.PutBuffer(m.release());  // the host reads on after a separator
        return State::kStart;
    case SDK_MSG_SCAN_DONE:
        break;
    case SDK_MSG_WINDOW_DONE:
    case SDK_MSG_DATA:
        Unexpected(m.get());
    default:
        // A tag waits for the page, but the scan type; bar data and next page are dropped.
        if (IsTag(m.get()) && !(m->GetType() == SDK_MSG_TAG_LONG &&
                                static_cast<SDKMsgTagLongC*>(m.get())->wTag == kTagScanType))
            m_qHoldTags.PutBuffer(m.release());
        return State::kStart;
    }
    end = std::move(m);
    return std::nullopt;
}

std::optional<IsisFilterRun::State> IsisFilterRun::InTags(std::unique_ptr<SDKMsgC>& end) {
    SDK_TRACE(kTraceFilterThread, "Waiting in tags state for TAG_LONG, TAG_RAT, TAG_ASCII\n");
    auto m = Read();
    if (IsTag(m.get())) {
        TakeTag(std::move(m), false);
        return State::kTags;
    }
    switch (m->GetType()) {
    case SDK_MSG_DATA:
        m_pending = std::move(m);
        m_windowHasData = true;
        return State::kData;
    case SDK_MSG_ERROR:
        SDK_TRACE(kTraceFilterThread, " Filter Got Error\n");
        if (ErrorOf(m.get()) != PIX_ERR_BATCHSEP) {
            end = std::move(m);
            return std::nullopt;
        }
        SDK_TRACE(kTraceFilterThread, " Filter Got Batch Sep Error\n");
        BatchSeparator(std::move(m), true, false);
        return State::kAfterWindow;
    case SDK_MSG_WINDOW_START:
    case SDK_MSG_WINDOW_DONE:
    case SDK_MSG_SCAN_DONE:
        Unexpected(m.get());
    default:
        return State::kData;  // dropped
    }
}

std::optional<IsisFilterRun::State> IsisFilterRun::InData(std::unique_ptr<SDKMsgC>& end) {
    SDK_TRACE(kTraceFilterThread, "FilterPages:  waiting in data state for DATA or WINDOW_DONE\n");
    AddPending();
    auto m = Read();
    if (IsTag(m.get())) {
        TakeTag(std::move(m), true);
        return State::kData;
    }
    switch (m->GetType()) {
    case SDK_MSG_DATA:
        m_pending = std::move(m);
        m_windowHasData = true;
        return State::kData;
    case SDK_MSG_ERROR:
        if (ErrorOf(m.get()) != PIX_ERR_BATCHSEP) {
            end = std::move(m);
            return std::nullopt;
        }
        BatchSeparator(std::move(m), m_windowHasData, m_windowHasData);
        return State::kAfterWindow;
    case SDK_MSG_WINDOW_DONE:
        m_windowEndInHand = true;
        WindowDone();
        m_windowEndInHand = false;  // the page's own window end is on its way to the host
        return State::kAfterWindow;
    default:
        Unexpected(m.get());
    }
}

std::optional<IsisFilterRun::State> IsisFilterRun::AfterWindow(std::unique_ptr<SDKMsgC>& end) {
    SDK_TRACE(kTraceFilterThread, "Waiting in tags state for TAG_LONG, TAG_RAT, TAG_ASCII\n");
    auto m = Read();
    if (IsTag(m.get())) {
        m_qHoldTags.PutBuffer(m.release());
        SendHeldTags();
        return State::kAfterWindow;
    }
    switch (m->GetType()) {
    case SDK_MSG_ERROR:
        if (ErrorOf(m.get()) != PIX_ERR_BATCHSEP) {
            end = std::move(m);
            return std::nullopt;
        }
        m_out.PutBuffer(m.release());
        return State::kAfterWindow;
    case SDK_MSG_NEXTPAGE:
        SDK_TRACE(kTraceFilterThread, "got NEXTPAGE message in ScanNext state (good)\n");
        SendToMini(PIX_DRV_NEXTPAGE, 0, 0);
        m_manager->PageDone();
        return State::kStart;
    default:
        m_manager->PageDone();  // dropped
        return State::kStart;
    }
}

void IsisFilterRun::TakeTag(std::unique_ptr<SDKMsgC> m, bool inData) {
    if (m->GetType() == SDK_MSG_TAG_LONG) {
        const auto* tag = static_cast<const SDKMsgTagLongC*>(m.get());
        if (inData) {
            if (tag->wTag == 256 || tag->wTag == 257) return;  // the processed page has its own
        } else if (IsPageTag(tag->wTag)) {
            if (tag->wTag == 259) m_compression = tag->lValue;
            m_manager->SetPageTag(tag->wTag, tag->lValue);
            return;
        } else if (tag->wTag == kTagUncompressed) {
            m_uncompressed = true;
            return;
        }
    } else if (m->GetType() == SDK_MSG_TAG_RAT && !inData) {
        const auto* tag = static_cast<const SDKMsgTagRatC*>(m.get());
        if (tag->wTag == 282 || tag->wTag == 283) {
            m_manager->SetPageTag(tag->wTag, static_cast<std::int32_t>(PackRational(
                                                 static_cast<std::uint32_t>(tag->lNumerator),
                                                 static_cast<std::uint32_t>(tag->lDenominator))));
            return;
        }
    }
    m_qHoldTags.PutBuffer(m.release());
}

void IsisFilterRun::AddPending() {
    if (!m_pending) return;
    auto* data = static_cast<SDKMsgDataBaseC*>(m_pending.get());
    const std::int32_t result = m_manager->AddPageData(data->GetData(), data->GetSize());
    m_pending.reset();
    if (result < 0) Fail(nullptr, result);
}

void IsisFilterRun::FlushHoldForSeparator() {
    SDK_TRACE(kTraceFilterThread, "Start processing qHoldTags\n");
    while (!m_qHoldTags.IsEmpty()) {
        std::unique_ptr<SDKMsgC> m(m_qHoldTags.GetBuffer(kWaitForever, nullptr, 0));
        if (m->GetType() == SDK_MSG_TAG_LONG &&
            static_cast<SDKMsgTagLongC*>(m.get())->wTag == kTagJobSepDetected)
            continue;
        m_out.PutBuffer(m.release());
    }
    SDK_TRACE(kTraceFilterThread, "End processing qHoldTags\n");
}

void IsisFilterRun::BatchSeparator(std::unique_ptr<SDKMsgC> error, bool startWindow,
                                   bool emptyWindow) {
    m_manager->EndPage();
    if (startWindow) m_out.PutBuffer(new SDKMsgWindowStartC(1));
    if (emptyWindow) {
        m_out.PutBuffer(new SDKMsgTagLongC(kTagEmptyWindow, 0));
        m_out.PutBuffer(SDKMsgDataVarC::Create(0));
    }
    FlushHoldForSeparator();
    m_out.PutBuffer(new SDKMsgTagLongC(kTagJobSepDetected, 1));
    m_out.PutBuffer(error.release());
}

void IsisFilterRun::WindowDone() {
    if (const std::int32_t result = m_manager->EndPage(); result < 0) Fail(nullptr, result);
    CIPManager& manager = *m_manager;
    const std::int32_t samples = manager.GetPageTag(277);
    const std::int32_t bits = manager.GetPageTag(258);
    const bool bitonal = samples <= 1 && bits <= 1;
    if ((m_borderOrDeskew && !bitonal) || (m_genericFilter && bitonal))
        RunChain(manager);
    else
        RunPlain(manager);
    if (m_barOrPatch) Detect();
    SendHeldTags();
    m_out.PutBuffer(new SDKMsgWindowDoneC);
}

void IsisFilterRun::RunChain(CIPManager& manager) {
    const std::int32_t samples = manager.GetPageTag(277);
    const std::int32_t bits = manager.GetPageTag(258);
    ipfilters::IQxFilterChain* model = m_chains[samples <= 1 && bits <= 1 ? 0 : 1].Get();
    ComPtr<ipfilters::IQxPageSource> source;
    CheckChain(::CoCreateInstance(ipfilters::CLSID_PageSource, nullptr, CLSCTX_ALL,
                                  ipfilters::IID_IQxPageSource, &source));
    CheckChain(source->SetPage(manager.GetHandle()));
    ComPtr<ipfilters::IQxFilterChain> chain;
    CheckChain(::CoCreateInstance(ipfilters::CLSID_FilterChain, nullptr, CLSCTX_ALL,
                                  ipfilters::IID_IQxFilterChain, &chain));
    if (model) {
        BSTR text = nullptr;
        CheckChain(model->SaveProfile(&text));
        const HRESULT loaded = chain->LoadProfile(text);
        ::SysFreeString(text);
        CheckChain(loaded);
    }
    isis::StackRecord stack{};
    CheckChain(chain->OpenStack(source.Get(), &stack));
    stack.proc(stack.block, isis::kMsgSetSink, Address(&m_mini), 0);
    std::vector<BYTE> buffer(kTransferBytes);
    const HRESULT ran = chain->RunStack(buffer.data(), kTransferBytes);
    stack.proc(stack.block, isis::kMsgSetSink, 0, 0);
    chain->CloseStack();
    CheckChain(ran);
}

void IsisFilterRun::RunPlain(CIPManager& manager) {
    isis::StackRecord sub{};
    if (const std::int32_t result = QdFilterOpen("FROMPIXM", &sub); result < 0)
        Fail(nullptr, result);
    QdStackStart(&sub, manager.GetHandle());
    const auto set = [&sub](std::int32_t tag, std::int32_t value) {
        sub.proc(sub.block, isis::kMsgSetLong, tag, value);
    };
    for (std::int32_t tag : {277, 258, 262, 284}) set(tag, manager.GetPageTag(tag));
    set(259, m_uncompressed ? 1 : m_compression);
    sub.proc(sub.block, isis::kMsgSetSink, Address(&m_mini), 0);
    sub.proc(sub.block, kMsgPrivate, 12816, 32768);
    std::vector<std::uint8_t> buffer(kTransferBytes);
    const std::int32_t result = QdFilterRun(&sub, buffer.data(), kTransferBytes);
    sub.proc(sub.block, isis::kMsgSetSink, 0, 0);
    QdFilterClose(&sub);
    if (result < 0) Fail(nullptr, result);
}

void IsisFilterRun::Detect() {
    ipfilters::IQxFilterChain* detection = m_chains[2].Get();
    if (!detection) return;
    ComPtr<ipfilters::IQxPageSource> source;
    CheckChain(::CoCreateInstance(ipfilters::CLSID_PageSource, nullptr, CLSCTX_ALL,
                                  ipfilters::IID_IQxPageSource, &source));
    CheckChain(source->SetPage(m_manager->GetHandle()));
    ComPtr<ipfilters::IQxResults> results;
    CheckChain(detection->Detect(source.Get(), &results));
    m_manager->ReportResults(results.Get(),
                             [this](std::uint32_t message, std::int32_t tag, std::intptr_t value) {
                                 SendToMini(message, tag, static_cast<std::int32_t>(value));
                             });
}

void IsisFilterRun::SendHeldTags() {
    while (!m_qHoldTags.IsEmpty()) {
        std::unique_ptr<SDKMsgC> m(m_qHoldTags.GetBuffer(kWaitForever, nullptr, 0));
        switch (m->GetType()) {
        case SDK_MSG_TAG_LONG: {
            const auto* t = static_cast<const SDKMsgTagLongC*>(m.get());
            SendToMini(isis::kMsgSetLong, t->wTag, t->lValue);
            break;
        }
        case SDK_MSG_TAG_ASCII: {
            const auto* t = static_cast<const SDKMsgTagAsciiC*>(m.get());
            SendToMini(isis::kMsgSetText, t->wTag, Address(t->lpcValue.c_str()));
            break;
        }
        case SDK_MSG_TAG_RAT: {
            const auto* t = static_cast<const SDKMsgTagRatC*>(m.get());
            const std::int32_t pair[2] = {t->lNumerator, t->lDenominator};
            SendToMini(isis::kMsgSetRational, t->wTag, Address(pair));
            break;
        }
        default:
            break;  // deleted
        }
    }
}

void IsisFilterRun::CloseStacks() noexcept {
    if (m_stacksClosed) return;
    m_stacksClosed = true;
    if (m_manager && m_manager->GetHandle()) QdReleaseHandle(m_manager->GetHandle());
    if (m_miniOpen) QdStackEnd(&m_mini);
    m_miniOpen = false;
    ResetFiltMini();
}

void IsisFilterRun::End(std::unique_ptr<SDKMsgC> last, bool deliver) {
    ReleaseManager();
    CloseStacks();
    if (deliver) {
        if (last && last->GetType() == SDK_MSG_ERROR)
            m_out.PutBuffer(last.release());
        else
            m_out.PutBuffer(new SDKMsgScanDoneC);
        m_outputEnded = true;
    }
    SDK_TRACE(kTraceFilterThread, "Returning from FilterPages.\n");
}

void IsisFilterRun::Abandon(std::int32_t code) noexcept {
    try {
        ReleaseManager();
    } catch (...) {
    }
    try {
        if (!m_inputEnded) {
            GiveBackWindowEnd();
            CancelAndDrain(d, m_in);
        }
        m_inputEnded = true;
        CloseStacks();
        if (!m_outputEnded) m_out.PutBuffer(new SDKMsgErrorC(code));
        m_outputEnded = true;
    } catch (...) {
        // Not even the error could be made: the host's wait for the scan's end times out.
    }
    SDK_TRACE(kTraceFilterThread, "Returning from FilterPages.\n");
}

IsisFilterRun::~IsisFilterRun() {
    for (ComPtr<ipfilters::IQxFilterChain>& chain : m_chains) chain.Reset();
    while (!m_qHoldTags.IsEmpty()) delete m_qHoldTags.GetBuffer(kWaitForever, nullptr, 0);
    if (m_comInitialised) ::CoUninitialize();
    d.m_bFilterRunning = false;
    // The scan thread waits for this before it ends: everything of this thread is given back.
    if (d.m_Scan.m_hComDone) ::SetEvent(d.m_Scan.m_hComDone);
}

}  // namespace

void SDKDriverBaseC::FilterPages() {
    IsisFilterRun run(*this);
    try {
        run.Run();
    } catch (const std::bad_alloc&) {
        run.Abandon(PIX_ERR_NOMEM);
    } catch (...) {
        run.Abandon(PIX_ERR_SOFTWARE);
    }
}

std::int32_t SDKDriverBaseC::OpenFilterStack(void* source, SDKQueueC* queue) {
    if (!source) return PIX_ERR_NOPAGE;
    isis::StackRecord mini{};
    FiltMiniInstance instance{0, queue};
    std::int32_t result = QdStackOnProc(FiltMini, &mini);
    if (result >= 0) result = QdStackStart(&mini, &instance);
    if (result < 0) return result;
    isis::StackRecord sub{};
    result = QdFilterOpen("FROMPIXM", &sub);
    if (result < 0) {
        QdStackEnd(&mini);
        ResetFiltMini();
        return result;
    }
    QdStackStart(&sub, source);
    sub.proc(sub.block, isis::kMsgSetSink, Address(&mini), 0);
    sub.proc(sub.block, isis::kMsgSetLong, 1894, 0);
    sub.proc(sub.block, kMsgPrivate, 12816, 32768);
    std::vector<std::uint8_t> buffer(kTransferBytes);
    result = QdFilterRun(&sub, buffer.data(), kTransferBytes);
    sub.proc(sub.block, isis::kMsgSetSink, 0, 0);
    QdFilterClose(&sub);
    QdStackEnd(&mini);
    ResetFiltMini();
    if (result < 0) return result;
    queue->PutBuffer(new SDKMsgWindowDoneC);
    queue->PutBuffer(new SDKMsgNextPageC);
    queue->PutBuffer(new SDKMsgScanDoneC);
    return 0;
}

}  // namespace sdk
