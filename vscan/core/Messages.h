#pragma once
// What travels down the page pipeline: scan stage -> edit stage -> reader. A message has one owner
// at a time; the queue owns it between a push and a pop.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "Blocks.h"
#include "Raster.h"

namespace vscan {

class CVlmFilter;

enum MsgKind : int {
    VLM_MSG_ABORT = 0,
    VLM_MSG_BATCH_START = 1,
    VLM_MSG_IMAGE_START = 2,
    VLM_MSG_IMAGE = 3,
    VLM_MSG_IMAGE_DONE = 4,
    VLM_MSG_NEXT_INFORMATION = 5,
    VLM_MSG_NEXT_PAGE = 6,
    VLM_MSG_BATCH_DONE = 7,
    VLM_MSG_ERROR = 8,
    VLM_MSG_TAG_LONG = 9,
    VLM_MSG_TAG_ASCII = 10,
    VLM_MSG_TAG_RAT = 11,
    VLM_MSG_TAG_POINTER = 12,
    VLM_MSG_TAG_RASTER = 13,
    VLM_MSG_SEMAPHORE = 14,
};

enum TagId : int {
    VLM_TAG_SCAN_SIDE = 0,
    VLM_FILTER_OBJECT = 3,
    VLM_AUTO_SIZE_RESULT = 4,
    VLM_MARGIN_RESULT = 5,
    VLM_DETECT_COLOR_OR_GRAY_RESULT = 9,
    VLM_DETECT_SLANT_RESULT = 10,
    VLM_PAPER_SIZE_RESULT = 11,
};

const char* KindName(int kind);

class CVlmMsg {
public:
    explicit CVlmMsg(int kind) : m_kind(kind) {}
    virtual ~CVlmMsg() = default;
    int GetType() const { return m_kind; }

private:
    int m_kind;
};

using MsgPtr = std::unique_ptr<CVlmMsg>;

/// The message as the kind `T` it is; null when it is another (or none).
template <typename T>
T* As(const MsgPtr& m) {
    return dynamic_cast<T*>(m.get());
}

class CVlmImgMsg : public CVlmMsg {
public:
    explicit CVlmImgMsg(int kind, std::unique_ptr<CVlmImageRaster> raster = nullptr)
        : CVlmMsg(kind), m_raster(std::move(raster)) {}
    std::unique_ptr<CVlmImageRaster> m_raster;
};

class CVlmErrorMsg : public CVlmMsg {
public:
    CVlmErrorMsg() : CVlmMsg(VLM_MSG_ERROR) {}
    void SetSenseData(const CVlmRequestSenseData& sense) { m_sense.Assign(sense); }
    CVlmRequestSenseData m_sense;
};

class CVlmTagMsg : public CVlmMsg {
public:
    CVlmTagMsg(int kind, int tagId) : CVlmMsg(kind), m_tagId(tagId) {}
    int GetTagId() const { return m_tagId; }
    int GetIndex() const { return m_index; }

private:
    int m_tagId;
    int m_index = 0;
};

class CVlmTagLongMsg : public CVlmTagMsg {
public:
    CVlmTagLongMsg(int tagId, int value) : CVlmTagMsg(VLM_MSG_TAG_LONG, tagId), m_value(value) {}
    int m_value;
};

template <typename T>
class CVlmTagPtrMsg : public CVlmTagMsg {
public:
    CVlmTagPtrMsg(int tagId, std::unique_ptr<T> object)
        : CVlmTagMsg(VLM_MSG_TAG_POINTER, tagId), m_object(std::move(object)) {}
    std::unique_ptr<T> m_object;
};

/// Counting semaphore that waits without a time limit.
class CountingSemaphore {
public:
    explicit CountingSemaphore(int initial) : m_count(initial) {}
    void Acquire() {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [&] { return m_count > 0; });
        --m_count;
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            ++m_count;
        }
        m_wake.notify_one();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_count;
};

/// Travels behind a page; its end, wherever down the pipeline, gives the scan stage one page back.
class CVlmSemaphoreMsg : public CVlmMsg {
public:
    explicit CVlmSemaphoreMsg(std::shared_ptr<CountingSemaphore> semaphore)
        : CVlmMsg(VLM_MSG_SEMAPHORE), m_semaphore(std::move(semaphore)) {}
    ~CVlmSemaphoreMsg() override;

private:
    std::shared_ptr<CountingSemaphore> m_semaphore;
};

}  // namespace vscan
