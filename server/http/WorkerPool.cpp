#include "WorkerPool.h"

#include "LoopPriority.h"

#include <QMetaObject>

namespace {

// The relay comes first: a worker gets the processor time the event loop
// leaves. Per thread on Linux; once per thread, which the pool may renew.
void YieldToTheLoop()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    LoopPriority::LowerThisThread();
}

} // namespace

WorkerPool::WorkerPool(int threads, int maxWaiting) : m_capacity(threads + maxWaiting)
{
    m_pool.setMaxThreadCount(threads);
}

WorkerPool::~WorkerPool()
{
    m_pool.clear();
    m_pool.waitForDone();
}

bool WorkerPool::StartErased(std::function<void()> work, std::function<void()> finish)
{
    if (m_finishers.size() >= m_capacity)
        return false;
    const quint64 job = ++m_lastJob;
    m_finishers.insert(job, std::move(finish));
    m_pool.start([this, job, work = std::move(work)]() mutable {
        YieldToTheLoop();
        work();
        // Dropped unheard if the pool goes first: its context takes the call with it.
        QMetaObject::invokeMethod(&m_context, [this, job] { Finish(job); }, Qt::QueuedConnection);
    });
    return true;
}

void WorkerPool::Finish(quint64 job)
{
    std::function<void()> finish = m_finishers.take(job);
    if (finish)
        finish();
}
