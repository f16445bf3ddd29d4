#pragma once
// The message loop shared by the edit stage and the reader: pop one message, set the flags its kind
// implies, hand it to its handler. A handler owns the message it receives.

#include "Queue.h"

namespace vscan {

enum Side : int { FRONT = 0, BACK = 1 };
enum PieceStatus : int { FIRST_IMAGE = 0, MIDLE_IMAGE = 1, LAST_IMAGE = 2, COMPLETE_IMAGE = 3 };

class CVlmProcess {
public:
    CVlmProcess(CVlmMsgQueue* popQueue, CVlmMsgQueue* pushQueue)
        : m_PopQueue(popQueue), m_PushQueue(pushQueue) {}
    virtual ~CVlmProcess() = default;

    /// Runs the stage until the batch ends; answers the kind of the last message handled.
    virtual int ExecuteProcess();
    virtual void ResetState() {
        m_bError = false;
        m_bEnd = false;
    }
    /// Handles exactly one input message; its kind.
    int ProcessOneMessage();
    bool IsEnd() const { return m_bEnd; }
    bool IsError() const { return m_bError; }

protected:
    virtual void OnBatchStart(MsgPtr m) { PassOn(m); }
    virtual void OnImageStart(MsgPtr m) {
        m_bError = false;
        PassOn(m);
    }
    virtual void OnImageData(MsgPtr m) { PassOn(m); }
    virtual void OnImageDone(MsgPtr m) { PassOn(m); }
    virtual void OnBatchDone(MsgPtr m) {
        m_bEnd = true;
        PassOn(m);
    }
    virtual void OnError(MsgPtr m) { PassOn(m); }
    virtual void OnNextInformation(MsgPtr m) { PassOn(m); }
    virtual void OnNextPage(MsgPtr m) { PassOn(m); }
    virtual void OnPointer(MsgPtr m) { PassOn(m); }
    virtual void OnTagLong(MsgPtr m) { PassOn(m); }
    virtual void OnAbort(MsgPtr m) {
        PassOn(m);
        PopUntilBatchDone();
    }
    virtual void OnSemaphore(MsgPtr m) { PassOn(m); }

    bool PassOn(MsgPtr& m) { return m_PushQueue->Push(m); }
    bool PassOn(MsgPtr&& m) { return m_PushQueue->Push(m); }
    void PopUntilBatchDone();
    void UnknownErrorProcess();

    CVlmMsgQueue* m_PopQueue;
    CVlmMsgQueue* m_PushQueue;
    bool m_bError = false;
    bool m_bEnd = true;  // a fresh stage reports the end until its batch starts
    bool m_bImageDone = false;
    bool m_bNextPage = false;
    int m_Side = FRONT;
    int m_PieceStatus = FIRST_IMAGE;
};

}  // namespace vscan
