#pragma once
// The presentation conversion queue the meeting window hands presentations
// to: one worker thread takes the jobs in turn, converts each presentation
// into slide pictures and page images, and uploads them page by page
// (CPptConvertCallback). The window hears of it only through the four posted
// messages below; a failure hands the job back so that the presentation goes
// up whole and meetingd converts it.
//
// After any failure the worker takes the next job. Stop ends a running
// conversion's programs and returns at once. Each job's files live in a
// private temporary folder of their own.

#include "CPptConvertJob.h"
#include "IPresentationConverter.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPptConvertCallback;
class IPptPageUploads;

constexpr UINT WM_PPT_CONVERT_PROGRESS = 0xFB8; // job id, (current << 16) | total
constexpr UINT WM_PPT_CONVERT_COMPLETE = 0xFB9; // job id, heap std::string reply or 0
constexpr UINT WM_PPT_CONVERT_FAILED = 0xFBA;   // job id, heap AMFVariant record {path, fields} or 0
constexpr UINT WM_PPT_SLIDE_UPLOADED = 0xFBB;   // slide number, heap std::string reply

class CPptConverter
{
public:
    // Makes a converter, or null with the reason when it cannot be made.
    using Factory = std::function<std::unique_ptr<IPresentationConverter>(QString* why)>;
    // Asked on the notify window's thread: convert the presentation here
    // (true) or send it whole (false).
    using Question = std::function<bool()>;

    static CPptConverter* GetInstance();
    static void DestroyInstance();

    // The program's converter over LibreOffice and the program's upload
    // worker; tests give their own.
    CPptConverter();
    CPptConverter(Factory factory, IPptPageUploads* uploads);
    ~CPptConverter();

    void SetNotifyWindow(HWND window);
    // Without a question nobody is asked and the answer is no.
    void SetQuestion(Question question);
    // Queues a presentation (UTF-16 path) with its upload fields; false when
    // no window is there to report to.
    bool AddJob(int jobId, const QString& path, const AMFVariant& fields);
    void Stop();

    // "%04d%02d%02d_%02d%02d%02d_%08X": UTC time and the tick count.
    static QString MakeTimestampName();
    static QString GetTempDir();

private:
    void ThreadProc();
    void Run();
    void Convert(std::unique_ptr<CPptConvertJob> job);
    bool Ask(HWND window);
    void Reap(bool all);

    Factory m_factory;
    IPptPageUploads* m_uploads;
    std::unique_ptr<IPptPageUploads> m_ownUploads;

    std::mutex m_mutex; // guards the members below up to m_thread
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<CPptConvertJob>> m_queue;
    QPointer<QObject> m_notify;
    Question m_question;
    bool m_signalled = false;
    IPresentationConverter* m_active = nullptr;
    std::vector<std::unique_ptr<CPptConvertCallback>> m_callbacks;

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
