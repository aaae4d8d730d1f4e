#pragma once
// One conversion job's events turned into work: each finished slide's
// picture and page image go up to the server, finished uploads are counted,
// and the meeting window hears of progress, uploaded slides, completion and
// failure through posted messages.
//
// One callback per job. Events arrive on the conversion worker's thread,
// finished uploads on the upload worker's thread; a lock keeps the two apart.
// The worker keeps the callback until it has ended (IsEnded), so a new job
// never cuts off an older one's uploads; every job ends exactly once, in a
// completion or a failure. The slides' uploads use transfer ids of their own
// (one per slide, from a range the program's other transfers never reach);
// the messages still carry slide numbers.

#include "CPptConvertJob.h"
#include "CSignalReceiver.h"
#include "IPptConvertCallback.h"
#include "IPptPageUploads.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CPptConvertCallback : public IPptConvertCallback, public CSignalReceiver
{
public:
    // `folder` holds the job's files (path prefix = folder/baseName) and is
    // removed with the callback.
    static std::unique_ptr<CPptConvertCallback> Create(HWND notify, std::unique_ptr<CPptConvertJob> job,
        const QString& baseName, IPptPageUploads& uploads, std::unique_ptr<QTemporaryDir> folder);
    ~CPptConvertCallback() override;

    void SetRange(int first, int total);
    // Reports progress as the worker does before the conversion starts.
    void ReportProgress(int current, int total);
    // The job failed: one failure message (unless it already ended).
    void Fail();
    // The generation of every slide is over: a slide that was never uploaded
    // can no longer complete the job, which then fails.
    void GenerationDone();
    bool IsEnded() const { return m_ended; }
    int CurrentSlide() const;

    void OnUploadFinished(int id, std::string reply);

    void OnStartSwfWriting(const QString& path) override;
    void OnSlideProgressChanged(int index, int total) override;
    void OnFinishSwfWriting() override;
    void OnFinishConversion() override;

    // The first id of page uploads; the program's own transfer ids count up
    // from 1 and stay far below.
    static constexpr int kFirstPageTransferId = 0x40000000;

private:
    CPptConvertCallback(HWND notify, std::unique_ptr<CPptConvertJob> job, const QString& baseName, IPptPageUploads& uploads,
        std::unique_ptr<QTemporaryDir> folder);

    AMFVariant Fields(bool writeDB) const;
    bool Upload(int id, const QString& path, const AMFVariant& fields);
    void FailLocked();
    void CompleteLocked(const std::string& reply);
    void PostProgressLocked(int current, int total);

    mutable std::mutex m_mutex; // guards everything below
    QPointer<QObject> m_notify;
    std::unique_ptr<CPptConvertJob> m_job;
    std::unique_ptr<QTemporaryDir> m_folder;
    IPptPageUploads& m_uploads;
    int m_nFinished = 0;
    int m_nPosted = 0;
    std::map<int, int> m_slideMarks;  // slide -> finished uploads of it
    std::map<int, int> m_transferSlide; // transfer id -> slide
    int m_nFirst = 0;
    int m_nCurrent = 0;
    int m_nTotal = 0;
    QString m_strMoviePath;
    QString m_strPathPrefix;
    std::string m_strConvertedName;
    std::atomic<bool> m_ended{false};
};
