#pragma once
// The plug-in's meeting window (template 165): the meeting page fills it; it
// hands its sink to the messenger's media client and carries out what the
// client asks: close, pass a result on to the host, redraw, and capture a
// window or the region under the frame.
//
// One window runs per user at a time (a lock file in the runtime folder);
// while it runs, another program raises it with the line "RegMsgQuit" on the
// socket "calvex-meeting" there.

#include "CDialogBase.h"
#include "Calvex.h"
#include "QuitLineReader.h"

#include <QIcon>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>

class CCapDlg;
class CMeeting_ie;
class QLocalServer;
class QLocalSocket;
class QLockFile;

class CMeetingDlg : public CDialogBase, public IMeetingWindowSink, public IMeeting
{
    Q_OBJECT
public:
    static constexpr int IDD = 165;
    static constexpr int kCaptureTimer = 1;
    static constexpr int kCaptureTimerMs = 1000;
    static constexpr const char* kLockName = "mutexflashclient1";
    static constexpr const char* kQuitSocketName = "calvex-meeting";
    static constexpr const char* kQuitLine = "RegMsgQuit";

    // The client is this meeting's own: a later CreateMeeting with another
    // client leaves this one alone.
    CMeetingDlg(messenger::CRtmpClient* client, const QString& url, const QString& param);
    ~CMeetingDlg() override;

    // The lock file and the socket, in the user's runtime folder.
    static QString LockPath();
    static QString QuitSocketPath();

    // IMeeting
    void Close() override;
    void Reserved1(int) override {}
    void Reserved2(int, int) override {}
    int Show(bool modal) override;
    QWidget* GetWnd() override { return this; }
    QWidget* GetDialog() override { return this; }
    void SetNotifyWindow(HWND window) override { m_hNotifyWnd = window; }
    QString GetParam() override { return m_strParam; }
    AMFVariant GetResult() override;

    // IMeetingWindowSink: any thread; each only stores and posts or sends.
    void OnClose() override;
    void OnResult(const AMFVariant& value) override;
    void OnRedraw() override;
    HWND OnStartCapture(HWND window, int value, int mode) override;
    void OnStopCapture() override;

    // For the host's diagnostics and tests: the page view, the frame (none
    // before the first capture in mode 1), whether the window has ended.
    CMeeting_ie* GetBrowser() const { return m_pBrowser; }
    CCapDlg* GetCapFrame() const { return m_pCapDlg.get(); }
    bool HasEnded() const { return m_bEnded; }

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OpenPage(const QString& address);
    void OnCapture(WPARAM wParam);
    // Every way the window ends: the lock and the socket go, the host hears
    // WM_MEETING_CLOSED once, the page and the frame go with the window.
    void EndWindow();
    void ListenForQuit();
    void OnQuitConnection();
    void OnRegMsgQuit();

    messenger::CRtmpClient* m_pClient;
    std::unique_ptr<QLockFile> m_hMutex;
    std::mutex m_resultLock; // the result is written on the client's thread
    AMFVariant m_result;
    QString m_strParam;
    QString m_strUrl;
    bool m_bModal = true;
    HWND m_hNotifyWnd = nullptr;
    QIcon m_hIcon;
    std::unique_ptr<CCapDlg> m_pCapDlg;
    CMeeting_ie* m_pBrowser = nullptr;
    std::mutex m_captureLock; // the three below are stored on the client's thread
    QPointer<QObject> m_hCaptureWnd;
    int m_nCaptureValue = 0;
    int m_nCaptureMode = 0;
    QLocalServer* m_pQuitServer = nullptr;
    std::map<QLocalSocket*, QuitLineReader> m_quitReaders; // per open connection
    bool m_bEnded = false;
};
