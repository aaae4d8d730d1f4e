#pragma once
// The presentation conversion queue the meeting window hands presentations to.
// This stand-in converts nothing on the client: AddJob at once reports the
// job as failed, with its record, so the window uploads the presentation whole
// and meetingd converts it into pages (the same path as a failed local
// conversion). The four messages keep their numbers for the kit that will
// convert here.

#include "AMFVariant.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QString>

#include <mutex>

constexpr UINT WM_PPT_CONVERT_PROGRESS = 0xFB8; // job id, (current << 16) | total
constexpr UINT WM_PPT_CONVERT_COMPLETE = 0xFB9; // job id, heap std::string reply or 0
constexpr UINT WM_PPT_CONVERT_FAILED = 0xFBA;   // job id, heap AMFVariant record {path, fields} or 0
constexpr UINT WM_PPT_SLIDE_UPLOADED = 0xFBB;   // slide number, heap std::string reply

class CPptConverter
{
public:
    static CPptConverter* GetInstance();
    static void DestroyInstance();

    void SetNotifyWindow(HWND window);
    // Queues a presentation (UTF-16 path) with its upload fields; false when
    // no window is there to report to.
    bool AddJob(int jobId, const QString& path, const AMFVariant& fields);

private:
    std::mutex m_mutex;
    QPointer<QObject> m_notify;
};
