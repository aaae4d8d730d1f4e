/*
 * Keeps slides in arrival order and turns those that are due into page records. Enqueue and
 * TakeDue take the time from the caller, so both need values of the same tick source, such as
 * GetTickCount.
 */
#include "SlidePreloadQueue.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

namespace {

std::atomic<uint32_t (*)()> g_tickSource{nullptr};

} // namespace

uint32_t SlidePreloadQueue::GetTickCount()
{
    // Loaded once, so a reset to null between the test and the call does no harm.
    if (const auto source = g_tickSource.load())
        return source();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SlidePreloadQueue::SetTickCountSource(uint32_t (*source)())
{
    g_tickSource.store(source);
}

void SlidePreloadQueue::Enqueue(int slide, std::unique_ptr<std::string> reply, uint32_t now)
{
    m_entries.push_back(Entry{slide, std::move(reply), now});
}

std::vector<AMFVariant> SlidePreloadQueue::TakeDue(uint32_t now)
{
    std::vector<AMFVariant> pages;
    while (!m_entries.empty()) {
        // Works across the wrap: enqueued at 4294967000, an entry still waits at 904 (age 1200)
        // and is due at 905.
        if (now - m_entries.front().enqueued <= kMinAgeMs)
            break;
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        // The entry is already popped, so an unusable reply does not block those behind it.
        if (!entry.reply)
            continue;
        const QStringList pieces = QString::fromUtf8(*entry.reply).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (pieces.size() != 5)
            continue;
        AMFVariant page = AMFVariant::MakeObject();
        page["m_NewFileName"] = pieces[0].toStdString();
        page["m_PageCount"] = pieces[1].toStdString();
        page["m_curPageNum"] = entry.slide;
        pages.push_back(std::move(page));
    }
    return pages;
}
