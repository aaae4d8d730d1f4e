/*
 * Turns Add calls into DocumentConverter runs under two limits. A job enters the waiting list,
 * StartWaiting moves it into a free slot, and the converter's Finished signal frees that slot,
 * reports to the caller and starts the next job.
 */
#include "ConversionQueue.h"

#include <algorithm>

ConversionQueue::ConversionQueue(int maxRunning, int maxWaiting, DocumentConverter::Options options, QObject* parent)
    : QObject(parent)
    , m_maxRunning(std::max(1, maxRunning))
    , m_maxWaiting(std::max(0, maxWaiting))
    , m_options(std::move(options))
{
}

ConversionQueue::~ConversionQueue()
{
    // The converters are children: they end their programs as they go.
    m_waiting.clear();
}

void ConversionQueue::Add(const QString& input, const QString& originalName, const QString& outputDir, Done done)
{
    // Both limits must be reached before a job is refused: with maxWaiting 0 and a free slot, the
    // job still passes through the list and starts at once.
    if (int(m_waiting.size()) >= m_maxWaiting && int(m_running.size()) >= m_maxRunning) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(0, DocumentConverter::Failure::Busy, {}); },
            Qt::QueuedConnection);
        return;
    }
    m_waiting.push_back(Job{input, originalName, outputDir, std::move(done)});
    StartWaiting();
}

void ConversionQueue::StartWaiting()
{
    while (!m_waiting.empty() && int(m_running.size()) < m_maxRunning) {
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        auto* converter = new DocumentConverter(m_options, this);
        m_running.push_back(converter);
        connect(converter, &DocumentConverter::Finished, this,
            [this, converter, done = std::move(job.done)](int pageCount, DocumentConverter::Failure failure, const QString& detail) {
                // The slot is freed before the callback runs, so a callback that calls Add already
                // finds room.
                m_running.erase(std::remove(m_running.begin(), m_running.end(), converter), m_running.end());
                converter->deleteLater();
                done(pageCount, failure, detail);
                StartWaiting();
            });
        converter->Start(job.input, job.originalName, job.outputDir);
    }
}
