#pragma once
// Threads kept from call to call, so that a call shares its work without starting threads anew.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace qx::tonemap {

/// Threads that wait for work between calls and end after `idle` without any. While a thread
/// exists it holds a reference on the module its code lives in, so a caller may free the library
/// whenever it likes: the code stays until the last thread has ended.
class Pool {
public:
    explicit Pool(std::chrono::milliseconds idle);
    /// Ends the waiting threads at once and waits for them; no call may run.
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// The process's pool. It is never destroyed, so nothing waits for its threads when the
    /// module goes (under the loader's lock) or the process ends.
    static Pool& Shared();

    /// Runs `work` on this thread and on up to `helpers` threads of the pool at once, and returns
    /// once every thread that began it is done. `work` must come out right on any number of
    /// threads, this one alone included: a thread that cannot be had, or that comes free only
    /// after this thread is done, leaves it to the others. `work` must not throw.
    /// `afterwards`, when given, runs on each helper that began `work` once it is done with it,
    /// and no longer keeps this call waiting; it must not throw, and is copied.
    void Share(const std::function<void()>& work, int helpers,
               const std::function<void()>& afterwards = {});

    /// Threads that exist now, and threads started over the pool's life.
    int Threads() const;
    long long Started() const;

private:
    /// One call's work, linked into the pool while some of its helpers have still to begin.
    struct Batch {
        Batch(const std::function<void()>& w, const std::function<void()>& a)
            : work(w), afterwards(a) {}
        const std::function<void()>& work;
        const std::function<void()>& afterwards;
        int wanted = 0, begun = 0, finished = 0;
        std::atomic<int> ended{0};  // `finished`, for looking at without the lock
        Batch* next = nullptr;
        std::condition_variable done;  // finished reached begun
    };

    void Link(Batch& batch);
    void Unlink(Batch& batch);
    /// Starts `count` threads: one here, which starts the rest (see `Serve`).
    void StartThreads(int count);
    /// A pool thread standing for `count` threads, itself among them: it starts the others first.
    void Serve(int count);
    static void ThreadBody(void* start);

    const std::chrono::milliseconds m_idle;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;  // a batch was linked, or the pool closes
    std::condition_variable m_gone;  // a thread ended
    Batch* m_first = nullptr;
    int m_threads = 0;    // started, or about to be, and not yet ended
    int m_busy = 0;       // running a batch's work
    int m_unclaimed = 0;  // helpers the linked batches still want
    long long m_started = 0;
    bool m_closing = false;
};

}  // namespace qx::tonemap
