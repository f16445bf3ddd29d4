// The model filter thread: every message of a scan passes it on its way to the host. Pages marked
// for processing go through the software filter pipeline; the driver's internal tag messages never
// go further; an error ends the batch with exactly one error message.

#include <windows.h>

#include <memory>
#include <new>

#include "FilterProcess/AddonFilter.h"
#include "FilterProcess/FltPara.h"
#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/SDKDriverC.h"
#include "filter/FilterRun.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::int32_t kFilterTrace = 0x40;

}  // namespace

sdk::SDKQueueC& SDKDriverC::FilterInput() {
    return m_Scan.m_pCustomIn ? *m_Scan.m_pCustomIn : m_DriverQueue;
}

sdk::SDKQueueC& SDKDriverC::FilterOutput() {
    return m_Scan.m_pCustomOut ? *m_Scan.m_pCustomOut : m_CustomOutQueue;
}

void SDKDriverC::ClearFilterThreadId() { m_dwCustomFilterThreadId = 0; }

HANDLE SDKDriverC::DuplicateFilterThread() {
    qx::CriticalSectionLock guard(m_FilterThreadLock);
    if (!m_hFilterThreadDup) return nullptr;
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), m_hFilterThreadDup, ::GetCurrentProcess(), &copy,
                      SYNCHRONIZE, FALSE, 0);
    return copy;
}

void SDKDriverC::ThreadProcessInitialize(FilterRun& run) {
    WriteDriverLog("ThreadProcessInitialize");
    run.page.Clear();
    // Whole-page processing is asked for page by page; nothing of it outlives the page or the run.
    run.pageMode = false;
    SetFilterPageMode(false);
    FlushExtInfoQueue();
}

namespace {

void TraceRelease(const char* name, const void* pointer) {
    WriteDriverLogF("delete %s 0x%08x", name,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)));
}

}  // namespace

void SDKDriverC::FreeFilterParamPointers(vlm::filter::FLTPARAM& block) {
    // The page's shading and gamma data are copies that the forward tags handed to this thread.
    if (auto* shading = static_cast<ShadingRecord*>(block.pFrontBackShadingData)) {
        FreeShadingData(shading);
        TraceRelease("FltParam.pFrontBackShadingData", shading);
        delete shading;
        block.pFrontBackShadingData = nullptr;
    }
    if (GammaRecord* gamma = block.pbGammaData) {
        FreeGammaColorData(gamma);
        TraceRelease("FltParam.pbGammaData", gamma);
        delete gamma;
        block.pbGammaData = nullptr;
    }
    // The add-on record was taken from its message when the page's parameters came.
    if (auto* addon = static_cast<vlm::filter::AddonParam*>(block.lpAddonInfo)) {
        TraceRelease("FltParam.lpAddonInfo", addon);
        delete addon;
        block.lpAddonInfo = nullptr;
    }
    if (block.lpDeskewInfo) {
        TraceRelease("FltParam.lpDeskewInfo", block.lpDeskewInfo);
        delete block.lpDeskewInfo;
        block.lpDeskewInfo = nullptr;
    }
}

bool SDKDriverC::ParkPointerMessage(std::unique_ptr<sdk::SDKMsgC>& message) {
    if (!IsTagLong(message.get(), kTagMessagePointer)) return false;
    auto* pointer = dynamic_cast<VlmMsgPointerC*>(message.get());
    if (!pointer) return false;
    if (sdk::SDKMsgC* carried = pointer->Take()) PutBuffer(m_qExtInfo, carried);
    message.reset();
    return true;
}

void SDKDriverC::PutExtraQueueFromExtInfoQueue() {
    WriteDriverLog("PutExtraQueueFromExtInfoQueue");
    while (!m_qExtInfo.IsEmpty())
        PutBuffer(FilterOutput(), TracedGet(m_qExtInfo, sdk::kWaitForever, kFilterTrace));
}

void SDKDriverC::FlushExtInfoQueue() {
    WriteDriverLog("FlushExtInfoQueue");
    while (!m_qExtInfo.IsEmpty()) delete TracedGet(m_qExtInfo, sdk::kWaitForever, kFilterTrace);
}

void SDKDriverC::DrainAfterFilterError(std::int32_t code, const sdk::SDKMsgC* inHand) {
    WriteDriverLogF("Error %d in filter thread", code);
    pM->m_bFilterThreadError = true;
    if (code == sdk::PIX_ERR_NOMEM) {
        WriteDriverLogF("Error %d occurred in CustomFilterPages", code);
        WriteMemoryMap();
    }
    sdk::SDKQueueC& input = FilterInput();
    // A window end in hand was never passed on: the scan thread may wait for it.
    if (IsWindowDoneMessage(inHand)) m_DriverQueue.FinishedWindow();
    // Read through the batch's end, so that it cannot end the next batch; the scan thread's puts
    // fail from now on, so it ends soon.
    bool ended = IsEndOfScanMessage(inHand);
    while (!ended) {
        if (!input.IsEmpty()) {
            WriteDriverLog("Flush m_pqExtraGet");
            while (!ended && !input.IsEmpty()) {
                std::unique_ptr<sdk::SDKMsgC> message(
                    TracedGet(input, sdk::kWaitForever, kFilterTrace));
                if (IsWindowDoneMessage(message.get())) m_DriverQueue.FinishedWindow();
                ended = IsEndOfScanMessage(message.get());
            }
            continue;
        }
        HANDLE scan = m_Scan.m_hScanThread;
        if (!scan || ::WaitForSingleObject(scan, 0) == WAIT_OBJECT_0) {
            if (input.IsEmpty()) break;  // the scan thread is gone and left nothing behind
            continue;
        }
        WriteDriverLog("WaitForSingleObject(m_hScanThread)");
        ::WaitForSingleObject(scan, 1000);
    }
    FilterOutput().PutBuffer(new sdk::SDKMsgErrorC(code));
}

namespace {

const sdk::SDKMsgTagLongC* TagLongOf(const sdk::SDKMsgC* message) {
    return message && message->GetType() == sdk::SDK_MSG_TAG_LONG
               ? static_cast<const sdk::SDKMsgTagLongC*>(message)
               : nullptr;
}

/// The driver's own tags that end at this thread; a job separation waits while it is held.
bool IsInternalTag(const FilterRun& run, const sdk::SDKMsgC* message) {
    const sdk::SDKMsgTagLongC* tag = TagLongOf(message);
    if (!tag) return false;
    switch (tag->wTag) {
    case kTagParameterRecord:
    case kTagProcessThisPage:
    case kTagHoldJobSep:
        return true;
    case kTagJobSepDetected:
        return run.holdJobSep;
    default:
        return false;
    }
}

/// What the run learns from a message before it is routed: a page to process, a held job
/// separation, a started window.
void NoteRunState(FilterRun& run, const sdk::SDKMsgC* message, std::int32_t& windowCount) {
    if (IsProcessThisPageTag(message)) run.processPage = true;
    if (const sdk::SDKMsgTagLongC* tag = TagLongOf(message); tag && tag->wTag == kTagHoldJobSep)
        run.holdJobSep = tag->lValue != 0;
    if (IsWindowStartMessage(message)) {
        run.windowStarted = true;
        ++windowCount;
    }
}

/// Takes the page's parameter sets into the run; true when the message was their tag (and is
/// spent).
bool TakePageSets(FilterRun& run, std::unique_ptr<sdk::SDKMsgC>& message) {
    const sdk::SDKMsgTagLongC* tag = TagLongOf(message.get());
    if (!tag || tag->wTag != kTagFilterSetList) return false;
    if (auto* sets = dynamic_cast<FilterSetMessage*>(message.get())) {
        message.release();
        run.pageSets.reset(sets);
    } else {
        message.reset();
    }
    return true;
}

}  // namespace

void SDKDriverC::RegisterFilterThread() {
    m_dwCustomFilterThreadId = ::GetCurrentThreadId();
    qx::CriticalSectionLock guard(m_FilterThreadLock);
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                      &m_hFilterThreadDup, SYNCHRONIZE, FALSE, 0);
}

void SDKDriverC::UnregisterFilterThread() {
    m_dwCustomFilterThreadId = 0;
    qx::CriticalSectionLock guard(m_FilterThreadLock);
    if (m_hFilterThreadDup) ::CloseHandle(m_hFilterThreadDup);
    m_hFilterThreadDup = nullptr;
}

bool SDKDriverC::PassPageImageMessage(FilterRun& run, std::unique_ptr<sdk::SDKMsgC>& message) {
    if (!run.windowStarted) return false;
    if (!run.processPage) {
        // What was parked for an unprocessed page follows its window end.
        if (IsWindowDoneMessage(message.get())) PutExtraQueueFromExtInfoQueue();
        return false;
    }
    if (IsDataMessage(message.get())) {
        FilterBandStep(run, message.release());
        return true;
    }
    if (IsWindowDoneMessage(message.get())) FilterPageCompletion(run);
    return false;
}

bool SDKDriverC::RouteFilterMessage(FilterRun& run, std::unique_ptr<sdk::SDKMsgC>& message) {
    if (pM->m_bEndingDriver) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    if (message->GetType() == sdk::SDK_MSG_ERROR && run.processPage) SendImageParameters(run);
    if (IsEndOfScanMessage(message.get())) {
        WriteDriverLog("SDK_DRIVERC ThreadProcess  ->  EXIT_Check Yes");
        PutBuffer(FilterOutput(), message.release());
        return false;
    }
    if (TakePageSets(run, message)) return true;
    NoteRunState(run, message.get(), m_lFilterWindowCount);
    if (ParkPointerMessage(message)) return true;
    const bool spent = run.processPage && ProcessFilterTag(message.get(), *run.page.operator->());
    if (PassPageImageMessage(run, message)) return true;
    if (IsNextPageMessage(message.get())) {
        run.processPage = run.windowStarted = run.pageStarted = run.holdJobSep = false;
        ThreadProcessInitialize(run);
    }
    if (spent || IsInternalTag(run, message.get()))
        message.reset();
    else
        PutBuffer(FilterOutput(), message.release());
    return true;
}

void SDKDriverC::AbandonFilterRun(FilterRun& run, std::int32_t code, const sdk::SDKMsgC* inHand) {
    DrainAfterFilterError(code, inHand);
    FreeFilterParamPointers(*run.page.operator->());
    ThreadProcessInitialize(run);
}

void SDKDriverC::EndFilterRun(FilterRun& run) {
    if (run.filterBegun) {
        try {
            EndFilterProcess();
        } catch (...) {
            // The pass's objects are gone either way; the thread ends as it must.
        }
        run.filterBegun = false;
    }
    // The kept libraries stay for the next sheet's thread; they go with the driver.
    run.library.reset();
    run.DropPageImages();
}

void SDKDriverC::CustomFilterPages() {
    // Every processed page makes its library wrappers anew: they take the libraries that the
    // driver keeps loaded instead of searching for them again.
    vlm::ThreadLibrariesScope kept(KeptLibrarySource());
    SetThreadLogName("FILTER  ");
    RegisterFilterThread();
    pM->m_bFilterThreadError = false;
    FilterRun run;
    WriteDriverLog("CustomFilterPages Start");
    std::unique_ptr<sdk::SDKMsgC> message;
    try {
        ThreadProcessInitialize(run);
        run.library = std::make_unique<vlm::CFilter>();
        KeepLibrary(*run.library);
        sdk::SDKQueueC& input = FilterInput();
        do {
            message.reset(TracedGet(input, sdk::kWaitForever, kFilterTrace));
        } while (!message || RouteFilterMessage(run, message));
    } catch (int code) {
        AbandonFilterRun(run, code, message.get());
    } catch (const std::bad_alloc&) {
        AbandonFilterRun(run, sdk::PIX_ERR_NOMEM, message.get());
    } catch (...) {
        // Whatever else a step throws ends the batch as a software error: the thread must still
        // hand the host its one error and give up its registration.
        AbandonFilterRun(run, sdk::PIX_ERR_SOFTWARE, message.get());
    }
    EndFilterRun(run);
    UnregisterFilterThread();
    WriteDriverLog("SDK_DRIVERC ThreadProcess   -->>  End process");
    ClearThreadLogName();
}

}  // namespace model
