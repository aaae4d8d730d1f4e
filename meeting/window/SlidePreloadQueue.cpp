/*
 * Holds slide replies in arrival order until they are older than kMinAgeMs, then turns those that
 * parse into page objects; a null or malformed reply is dropped.
 */
#include "SlidePreloadQueue.h"

#include <QString>
#include <QStringList>

void SlidePreloadQueue::Enqueue(int slide, std::unique_ptr<std::string> reply, uint32_t now)
{
    m_entries.push_back(Entry{slide, std::move(reply), now});
}

std::vector<AMFVariant> SlidePreloadQueue::TakeDue(uint32_t now)
{
    std::vector<AMFVariant> pages;
    while (!m_entries.empty()) {
        // The oldest entry is in front, so the first one still too young ends the search.
        if (now - m_entries.front().enqueued <= kMinAgeMs)
            break;
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        if (!entry.reply)
            continue;
        // Empty pieces do not count: "a|3||x|y|z" still gives five, with name "a" and page count
        // "3".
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
