#pragma once
// The whiteboard page of the data area (template 201): the whiteboard movie
// in its Flash control. Host-to-movie calls wait in a queue until the movie
// reports "createcomplete"; the movie's calls are dispatched from one table
// (WhiteboardMovieCalls) to this dialog, which keeps what is on screen here
// and hands what leaves the program to its outbox.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"
#include "IWhiteboardMovieSink.h"
#include "IWhiteboardPage.h"
#include "WhiteboardCallQueue.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class CShockwaveflash1;
class IWhiteboardOutbox;
class QShortcut;
class QTimer;

class CWBDialog : public CDialogBase, public CSignalReceiver, public IWhiteboardPage, private IWhiteboardMovieSink
{
    Q_OBJECT
public:
    static constexpr int IDD = 201;
    enum : int { IDC_FLASH = 1259 };
    // The movie below the web server's base address.
    static constexpr const char* kMoviePath = "/static/flex/wb/Brisela.swf?ver=1.2";
    // The screenshot hot key, inside this program only.
    static constexpr const char* kScreenshotKey = "Ctrl+Alt+A";

    // baseUrl: the web server's scheme, host and port; outbox: where server
    // calls and bus items go (may be null: they are dropped).
    CWBDialog(const QString& baseUrl, IWhiteboardOutbox* outbox, QWidget* parent = nullptr);
    ~CWBDialog() override;

    // Sends the call to the movie, or queues it until the movie is ready (an
    // empty answer then). Only a query ("GetCurPage") waits for the movie's
    // answer; other calls return at once. "InitWB" makes the screenshot hot
    // key at once.
    std::string CallFlash(const std::string& name, const AMFVariant& args) override;
    // The movie's call, as its request text.
    void OnFlashCall(const QString& request);

    // The screenshot tool: whether the local participant may take one, and
    // the tool itself (run modally). Without a tool the hot key and the
    // movie's "CatchScreen" do nothing.
    void SetScreenshotTool(std::function<bool()> allowed, std::function<void()> run);

    bool IsMaximised() const { return m_bMaximised; }
    bool IsReady() const { return m_queue.IsReady(); }
    size_t PendingCalls() const { return m_queue.Pending(); }
    CShockwaveflash1* Flash() const { return m_pFlash; }
    QShortcut* ScreenshotShortcut() const { return m_pShortcut; }
    QString MovieUrl() const;

    void ToggleMaximised();

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnCancel() override {}
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreateComplete() override;
    void OnGoPage(const AMFVariant& document) override;
    void OnPageDown(const AMFVariant& document) override;
    void OnZoomInfo(unsigned int zoomType, double zoomValue) override;
    void OnMaxSize() override { ToggleMaximised(); }
    void OnChange(const AMFVariant& record) override;
    void OnLaserChange(const AMFVariant& value) override;
    void OnMediaChange(unsigned int targetUserId, const std::string& type, double position, bool justJoined) override;
    void OnScroll(double x, double y) override;
    void OnGotoStep(int direction, int index) override;
    void OnOpenFile() override { m_sigOpenFile.Emit(); }
    void OnRequestOperate() override { m_sigRequestOperate.Emit(); }
    void OnCatchScreen() override;

    std::string Send(const std::string& name, const AMFVariant& args);
    void ReplayNext();
    void Maximise();
    void Restore();

    QString m_strBaseUrl;
    IWhiteboardOutbox* m_pOutbox = nullptr;
    CShockwaveflash1* m_pFlash = nullptr;
    WhiteboardCallQueue m_queue;
    QTimer* m_pReplay = nullptr;
    bool m_bMaximised = false;
    QPointer<QWidget> m_pParent;
    QShortcut* m_pShortcut = nullptr;
    std::function<bool()> m_screenshotAllowed;
    std::function<void()> m_screenshotTool;
    bool m_bScreenshotRunning = false;
};
