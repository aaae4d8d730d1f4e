/*
 * Starts and stops recordings and passes pushed sound and frames on to the recorder that takes
 * them. The start calls store the settings and then build a recorder, which is handed this device;
 * stopping destroys the recorders, and their destructors end the work. These calls, the pushes and
 * ForEachRecorder run under m_lock. StopByItself and Report use atomics instead: StopRecord holds
 * the lock while a recorder's destructor joins its writer thread, so a writer thread waiting for
 * the lock would never finish.
 */
#include "CRecordDevice.h"

#include "CAVRecorder.h"
#include "CScreenRecorder.h"
#include "RecorderLog.h"
#include "WideText.h"

CRecordDevice::CRecordDevice() : m_pStatusCallback(std::make_unique<CWriterStatusCallback>(*this))
{
}

CRecordDevice::~CRecordDevice()
{
    StopRecord();
}

std::string CRecordDevice::OutputFolder() const
{
    return WideToUtf8(m_strDir);
}

std::string CRecordDevice::OutputPath() const
{
    return WideToUtf8(m_strDir) + "/" + WideToUtf8(m_strFile);
}

template <typename Recorder>
int CRecordDevice::Start(std::unique_ptr<Recorder>& slot, bool screenMode, int width, int height)
{
    // A new recording starts clean, whatever an earlier one left.
    m_nStatus = kStatusRunning;
    slot = std::make_unique<Recorder>(*this);
    if (slot->Start(screenMode, width, height) != 0) {
        // An emptied slot lets a later start try again; a failed recorder left here would be taken
        // for a running one.
        slot.reset();
        return 1;
    }
    return 0;
}

int CRecordDevice::StartRecord(const std::wstring& dir, const std::wstring& file, IRecordCallback* cb, int width,
                               int height)
{
    std::lock_guard lock(m_lock);
    m_strFile = file;
    m_pCallback = cb;
    m_strDir = dir;
    if (m_pAVRecorder)
        return 0;
    return Start(m_pAVRecorder, false, width, height);
}

int CRecordDevice::StartScreenRecord(int left, int top, int right, int bottom, int fps, int bitrateCode, int display,
                                     const std::wstring& dir, const std::wstring& file, IRecordCallback* cb,
                                     bool withAudio)
{
    std::lock_guard lock(m_lock);
    StoreScreenSettings(left, top, right, bottom, fps, bitrateCode, display);
    m_strDir = dir;
    m_strFile = file;
    m_pCallback = cb;
    if (withAudio) {
        if (m_pAVRecorder)
            return 0;
        qCDebug(lcRecorder, "record audio and video");
        return Start(m_pAVRecorder, true, 0, 0);
    }
    if (m_pScreenRecorder)
        return 0;
    qCDebug(lcRecorder, "only record video,no found audio device");
    return Start(m_pScreenRecorder, true, 0, 0);
}

void CRecordDevice::StoreScreenSettings(int left, int top, int right, int bottom, int fps, int bitrateCode,
                                        int display)
{
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nBottom = bottom;
    m_nFps = fps;
    m_nBitrateCode = bitrateCode;
    m_nDisplay = display;
}

int CRecordDevice::PushAudio(const void* data, int length)
{
    std::lock_guard lock(m_lock);
    if (m_pAVRecorder && data && length > 0)
        m_pAVRecorder->OnSample(data, static_cast<unsigned>(length));
    return 0;
}

int CRecordDevice::PushVideo(const void* data, int length, int, int, int, int)
{
    std::lock_guard lock(m_lock);
    if (m_pAVRecorder && data && length > 0)
        m_pAVRecorder->PushFrame(data, static_cast<unsigned>(length));
    return 0;
}

int CRecordDevice::StopRecord()
{
    std::lock_guard lock(m_lock);
    // The status is still running at this point unless the recording ended by itself, and the
    // destructor of CAVRecorder writes out its waiting sound only in that state.
    m_pAVRecorder.reset();
    m_pScreenRecorder.reset();
    return 0;
}

bool CRecordDevice::StopByItself(int status)
{
    int expected = kStatusRunning;
    // Only the first change away from running succeeds. After a disk-full stop, a later write
    // error gets false and the first reason stays.
    return m_nStatus.compare_exchange_strong(expected, status);
}

void CRecordDevice::Report(int status)
{
    // Loaded once, so the null check and the call use the same pointer even if a start call
    // replaces it meanwhile.
    IRecordCallback* callback = m_pCallback.load();
    if (!callback)
        return;
    if (status == kStatusDiskFull)
        callback->OnRecordStatus(-1);
    else if (status == kStatusWriteError)
        callback->OnRecordStatus(-2);
}

void CRecordDevice::ForEachRecorder(const std::function<void(CScreenRecorder&)>& visit)
{
    // The lock keeps both recorders alive during the visits, so visit must not call back into a
    // method that takes it.
    std::lock_guard lock(m_lock);
    if (m_pAVRecorder)
        visit(*m_pAVRecorder);
    if (m_pScreenRecorder)
        visit(*m_pScreenRecorder);
}
