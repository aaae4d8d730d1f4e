/*
 * Gives the worker tests a task that records its fate in a shared journal, and a plain worker to
 * run it. JournalTask logs a run or an abandonment and counts its own destruction, so a test can
 * tell the two apart from a quiet drop, which only raises destroyed. The journal is held by
 * reference and must outlive the tasks.
 */
#pragma once

#include "CWorkerTask.h"
#include "CWorkerThread.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What happened to the tasks of one test, in order.
struct TaskJournal {
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<int> destroyed{0};

    void Add(const std::string& event) {
        std::lock_guard guard(lock);
        events.push_back(event);
    }
    std::vector<std::string> Events() {
        std::lock_guard guard(lock);
        return events;
    }
};

class JournalTask : public CWorkerTask {
public:
    JournalTask(TaskJournal& journal, std::string name, std::function<void()> body = nullptr)
        : m_journal(journal), m_name(std::move(name)), m_body(std::move(body)) {}
    ~JournalTask() override { ++m_journal.destroyed; }
    void Run() override {
        if (m_body) m_body();
        // Logged after the body: a test woken by an event set there should end or join the worker
        // before it reads the journal.
        m_journal.Add("run " + m_name);
    }
    void OnAbandoned() override { m_journal.Add("abandoned " + m_name); }

private:
    TaskJournal& m_journal;
    std::string m_name;
    std::function<void()> m_body;
};

inline CRefPtr<CWorkerTask> Journal(TaskJournal& journal, const std::string& name,
                                    std::function<void()> body = nullptr) {
    return CRefPtr<CWorkerTask>(new JournalTask(journal, name, std::move(body)));
}

// The smallest worker: starts in its constructor, shuts down first in its
// destructor, as every worker must.
class PlainWorker : public CWorkerThread {
public:
    PlainWorker() { Start(); }
    ~PlainWorker() override { Shutdown(); }
};
