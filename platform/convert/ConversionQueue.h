#pragma once

#include "DocumentConverter.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs at most `maxRunning` conversions at once (LibreOffice takes a core and
// some hundred MiB each); the rest wait in order, at most `maxWaiting` of
// them, and any beyond that are refused at once as Busy rather than queued
// without end.
class ConversionQueue : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(int pageCount, DocumentConverter::Failure failure, const QString& detail)>;

    ConversionQueue(int maxRunning, int maxWaiting, DocumentConverter::Options options, QObject* parent = nullptr);
    ~ConversionQueue() override;

    // `done` runs once, from the event loop, when the job ends or is refused.
    void Add(const QString& input, const QString& originalName, const QString& outputDir, Done done);

    int Running() const { return int(m_running.size()); }
    int Waiting() const { return int(m_waiting.size()); }

private:
    struct Job {
        QString input;
        QString originalName;
        QString outputDir;
        Done done;
    };

    void StartWaiting();

    int m_maxRunning;
    int m_maxWaiting;
    DocumentConverter::Options m_options;
    std::deque<Job> m_waiting;
    std::vector<DocumentConverter*> m_running;
};
