/*
 * Runs a stage's message loop: ExecuteProcess resets the flags, then ProcessOneMessage pops,
 * dispatches and reports the kind until the batch ends. Flags are set before the handler runs, so
 * an override already sees the new state. An exception leaves the loop through
 * UnknownErrorProcess, which tells the next stage of the error and the batch end, then may empty
 * the input up to its batch-done message.
 */
#include "Process.h"

#include <exception>

#include "Trace.h"

namespace vscan {

int CVlmProcess::ProcessOneMessage() {
    MsgPtr m = m_PopQueue->Pop();
    if (!m) return VLM_MSG_BATCH_DONE;
    // Read before the switch, because the handler takes the message and m is empty afterwards.
    const int kind = m->GetType();
    switch (kind) {
    case VLM_MSG_ABORT:
        OnAbort(std::move(m));
        break;
    case VLM_MSG_BATCH_START:
        OnBatchStart(std::move(m));
        break;
    case VLM_MSG_IMAGE_START:
        m_bImageDone = false;
        m_bNextPage = false;
        OnImageStart(std::move(m));
        break;
    case VLM_MSG_IMAGE:
        OnImageData(std::move(m));
        break;
    case VLM_MSG_IMAGE_DONE:
        m_bImageDone = true;
        OnImageDone(std::move(m));
        break;
    case VLM_MSG_NEXT_INFORMATION:
        OnNextInformation(std::move(m));
        break;
    case VLM_MSG_NEXT_PAGE:
        m_bNextPage = true;
        OnNextPage(std::move(m));
        break;
    case VLM_MSG_BATCH_DONE:
        m_bEnd = true;
        OnBatchDone(std::move(m));
        break;
    case VLM_MSG_ERROR:
        m_bError = true;
        OnError(std::move(m));
        break;
    case VLM_MSG_TAG_LONG:
        OnTagLong(std::move(m));
        break;
    case VLM_MSG_TAG_POINTER:
        OnPointer(std::move(m));
        break;
    case VLM_MSG_SEMAPHORE:
        OnSemaphore(std::move(m));
        break;
    default:
        PassOn(m);
        break;
    }
    return kind;
}

int CVlmProcess::ExecuteProcess() {
    ResetState();
    int kind = VLM_MSG_BATCH_DONE;
    try {
        // An abort ends the loop here: its default handler drains to the batch-done message, which
        // sets m_bEnd, and VLM_MSG_ABORT is returned.
        while (!m_bEnd) {
            kind = ProcessOneMessage();
            if (kind == VLM_MSG_BATCH_DONE) break;
        }
    } catch (const std::exception& e) {
        Trace("ExecuteProcess catched error %s", e.what());
        UnknownErrorProcess();
    } catch (...) {
        UnknownErrorProcess();
    }
    return kind;
}

void CVlmProcess::PopUntilBatchDone() {
    for (;;) {
        MsgPtr m = m_PopQueue->Pop();
        if (!m) {
            Trace("PopUntilBatchDone !m_PopQueue.Pop(msg) || msg == NULL");
            return;
        }
        if (m->GetType() == VLM_MSG_BATCH_DONE) {
            m_bEnd = true;
            OnBatchDone(std::move(m));
            return;
        }
    }
}

void CVlmProcess::UnknownErrorProcess() {
    Trace("throw error: UnknownErrorProcess");
    auto error = std::make_unique<CVlmErrorMsg>();
    error->m_sense.SetUnKnownError();
    PassOn(MsgPtr(std::move(error)));
    if (!PassOn(std::make_unique<CVlmMsg>(VLM_MSG_BATCH_DONE))) {
        Trace("CVlmProcess::UnknownErrorProcess error");
    }
    // With m_bEnd set the batch-done message is already taken, and another Pop could wait without
    // limit.
    if (!m_bError && !m_bEnd) PopUntilBatchDone();
}

}  // namespace vscan
