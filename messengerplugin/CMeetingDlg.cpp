/*
 * Runs the messenger's meeting window: a browser page in a dialog, joined to a session of the
 * messenger's media client. Show takes a lock file so that one window runs at a time, and
 * OnInitDialog then opens the quit socket, starts the session and loads the page. The client's
 * callbacks mostly store their values under a lock and pass the work on as window messages, which
 * OnMessage handles. Every ending passes through EndWindow, which frees the lock, the socket and
 * the browser but keeps the result for GetResult.
 */
#include "CMeetingDlg.h"

#include "CCapDlg.h"
#include "CMeeting_ie.h"
#include "MeetingLinkLauncher.h"
#include "MeetingPageAddress.h"
#include "QuitLineReader.h"

#include <QDir>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QStandardPaths>
#include <QWindow>

#include <array>

Q_LOGGING_CATEGORY(lcCalvex, "tessaly.calvex")

namespace {

// As large as the template itself, so the page fills the window from the start; OnSize keeps it
// that way.
const std::array<DialogControl, 1> kMeetingControls{{
    {CMeeting_ie::IDC, DialogControlKind::Custom, 0, 0, 424, 236},
}};

// The caption is fixed: the messenger shows no meeting name of its own.
const DialogTemplate kMeetingTemplate{CMeetingDlg::IDD, 424, 236, "MS Shell Dlg", 8, kMeetingControls,
                                      "Tessaly Meeting"};

// Icon 128: the program's mark, drawn here so the library carries no files.
QIcon MeetingIcon()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is cleared before the disc is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x6f, 0xb4));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(1, 1, 30, 30));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
    // The painter has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QString RuntimePath(const char* name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QString::fromLatin1(name));
}

// A capture window is a widget or a bare window of the host's.
bool IsIconic(QObject* window)
{
    if (auto* widget = qobject_cast<QWidget*>(window))
        return widget->isMinimized();
    if (auto* bare = qobject_cast<QWindow*>(window))
        return bare->windowStates() & Qt::WindowMinimized;
    return false;
}

// Touches only a minimised or maximised window; in any other state it is left as it is.
void Restore(QObject* window)
{
    if (auto* widget = qobject_cast<QWidget*>(window)) {
        if (widget->isMinimized() || widget->isMaximized())
            widget->showNormal();
    } else if (auto* bare = qobject_cast<QWindow*>(window)) {
        if (bare->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized))
            bare->showNormal();
    }
}

} // namespace

CMeetingDlg::CMeetingDlg(messenger::CRtmpClient* client, const QString& url, const QString& param)
    : CDialogBase(kMeetingTemplate, nullptr)
    , m_pClient(client)
    , m_strParam(param)
    , m_strUrl(url)
    , m_hIcon(MeetingIcon())
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setWindowTitle(QString::fromUtf8(kMeetingTemplate.title));
    // The browser exists only from the run of this factory until EndWindow deletes it, which is
    // why other methods test m_pBrowser first.
    SetControlFactory(CMeeting_ie::IDC, [this](const DialogControl&, QWidget* parent) {
        m_pBrowser = new CMeeting_ie(parent);
        // The page's "Join the meeting as ..." link starts the program; the
        // page itself stays.
        connect(m_pBrowser, &CMeeting_ie::MeetingLinkClicked, this,
                [](const QString& address) { MeetingLinkLauncher::Launch(address); });
        return static_cast<QWidget*>(m_pBrowser);
    });
}

CMeetingDlg::~CMeetingDlg() = default;

QString CMeetingDlg::LockPath()
{
    return RuntimePath(kLockName);
}

QString CMeetingDlg::QuitSocketPath()
{
    return RuntimePath(kQuitSocketName);
}

// A modal call returns the dialog's result and a modeless one returns 1 as soon as the window is
// created. When the lock is taken, they return IDCANCEL and 0.
int CMeetingDlg::Show(bool modal)
{
    m_bModal = modal;
    // One atomic step: whoever creates the lock file runs the window; a
    // lock whose process has died counts as free.
    auto lock = std::make_unique<QLockFile>(LockPath());
    if (!lock->tryLock(0)) {
        qCInfo(lcCalvex) << "another meeting window runs; refused";
        // No session was started, so marking the window as ended turns later calls of Close,
        // OnCancel and EndWindow into no-ops. The owner still gets its closed message.
        m_bEnded = true;
        SendMessage(m_hNotifyWnd, WM_MEETING_CLOSED, 0, 0);
        return modal ? IDCANCEL : 0;
    }
    // Held as a member until EndWindow, so the lock lasts as long as the window and not just this
    // call.
    m_hMutex = std::move(lock);
    if (modal)
        return DoModal();
    Create(nullptr, false);
    return 1;
}

bool CMeetingDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    ListenForQuit();
    m_pClient->StartSession(this, this, 0);
    showMaximized();
    OpenPage(m_strUrl);
    {
        std::lock_guard guard(m_captureLock);
        m_hCaptureWnd = nullptr;
        m_nCaptureValue = 0;
        m_nCaptureMode = 0;
    }
    return true;
}

void CMeetingDlg::OpenPage(const QString& address)
{
    const QString page = MeetingPageAddress::Make(address);
    qCInfo(lcCalvex) << "opening" << page;
    show();
    if (m_pBrowser)
        m_pBrowser->Navigate(page);
}

// Ends the window at once, without waiting for the client's OnClose, unlike OnCancel. If OnClose
// comes later, its message finds m_bEnded set and does nothing.
void CMeetingDlg::Close()
{
    if (m_bEnded)
        return;
    m_pClient->CloseSession(0);
    EndWindow();
}

void CMeetingDlg::OnCancel()
{
    // The window stays until the client has left and calls OnClose.
    if (!m_bEnded)
        m_pClient->CloseSession(1);
}

void CMeetingDlg::EndWindow()
{
    if (m_bEnded)
        return;
    // Set before anything is torn down, because the owner may call Close again while it handles
    // the closed message sent below.
    m_bEnded = true;
    KillTimer(kCaptureTimer);
    delete m_pQuitServer;
    m_pQuitServer = nullptr;
    // Released before the owner is told, so the lock is already free if it opens another meeting
    // window in reply.
    m_hMutex.reset();
    SendMessage(m_hNotifyWnd, WM_MEETING_CLOSED, 0, 0);
    if (m_bModal)
        EndDialog(IDCANCEL);
    else
        hide();
    // The object stays for GetResult; what the window showed goes with it.
    m_pCapDlg.reset();
    delete m_pBrowser;
    m_pBrowser = nullptr;
}

AMFVariant CMeetingDlg::GetResult()
{
    std::lock_guard guard(m_resultLock);
    return m_result;
}

void CMeetingDlg::OnClose()
{
    // Posted, so that the teardown runs from the event loop and not inside the client's callback.
    PostMessage(this, WM_MEETING_CLOSE, 0, 0);
}

void CMeetingDlg::OnResult(const AMFVariant& value)
{
    {
        std::lock_guard guard(m_resultLock);
        m_result = value;
    }
    // The message carries no value; the owner fetches it with GetResult. If two results come
    // quickly, both messages may lead to the later one.
    PostMessage(m_hNotifyWnd, WM_MEETING_RESULT, 0, 0);
}

void CMeetingDlg::OnRedraw()
{
    PostMessage(this, WM_MEETING_REDRAW, 0, 0);
}

// Returns the window to capture, which may differ from the one passed in: in mode 1 OnCapture puts
// the capture frame in its place. The message is therefore sent, not posted, and the handle read
// again afterwards.
HWND CMeetingDlg::OnStartCapture(HWND window, int value, int mode)
{
    {
        std::lock_guard guard(m_captureLock);
        m_hCaptureWnd = window;
        m_nCaptureValue = value;
        m_nCaptureMode = mode;
    }
    // The lock is released by now because OnCapture takes the same one; holding it across this
    // call could block both sides.
    SendMessage(this, WM_MEETING_CAPTURE, 0, 0);
    std::lock_guard guard(m_captureLock);
    return m_hCaptureWnd.data();
}

void CMeetingDlg::OnStopCapture()
{
    // A wParam of 1 means stop; OnStartCapture sends 0.
    PostMessage(this, WM_MEETING_CAPTURE, 1, 0);
}

bool CMeetingDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_MEETING_CLOSE:
        EndWindow();
        return true;
    case WM_MEETING_CAPTURE:
        OnCapture(wParam);
        return true;
    case WM_MEETING_REDRAW:
        // The children are only scheduled for painting, while the dialog itself is painted at
        // once.
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
        repaint();
        return true;
    default:
        return false;
    }
}

void CMeetingDlg::OnCapture(WPARAM wParam)
{
    // A capture message still queued when the window ended must not start the timer or build a new
    // capture frame.
    if (m_bEnded)
        return;
    std::lock_guard guard(m_captureLock);
    if (wParam == 1) {
        // The frame is only hidden, so the next capture in mode 1 uses it again.
        if (m_hCaptureWnd && m_nCaptureMode == 1 && m_pCapDlg)
            m_pCapDlg->hide();
        m_nCaptureValue = 0;
        KillTimer(kCaptureTimer);
        return;
    }
    if (m_nCaptureMode == 1) {
        if (!m_pCapDlg) {
            m_pCapDlg = std::make_unique<CCapDlg>(nullptr, CCapDlg::Variant::Messenger);
            m_pCapDlg->Create(nullptr, false);
        }
        m_hCaptureWnd = m_pCapDlg.get();
        m_pCapDlg->ShowFrame();
    }
    // A capture starts from a normal window; from then on the timer reports whether the user has
    // minimised it.
    Restore(m_hCaptureWnd);
    SetTimer(kCaptureTimer, kCaptureTimerMs);
}

void CMeetingDlg::OnTimer(int id)
{
    if (id != kCaptureTimer)
        return;
    bool minimised = false;
    {
        // The lock covers only the look at the window. The client is called after its release, so
        // a callback from it into the capture methods doesn't meet a held lock.
        std::lock_guard guard(m_captureLock);
        minimised = IsIconic(m_hCaptureWnd);
    }
    m_pClient->SetCaptureWindowMinimized(minimised);
}

void CMeetingDlg::OnSize(int, int cx, int cy)
{
    if (m_pBrowser)
        m_pBrowser->setGeometry(0, 0, cx, cy);
}

void CMeetingDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the page; they never end the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        CDialogBase::keyPressEvent(event);
    }
}

void CMeetingDlg::paintEvent(QPaintEvent* event)
{
    if (!isMinimized()) {
        CDialogBase::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QSize size(32, 32);
    // Centres the icon: in a window 160 wide the centre is 79, so the icon starts at 79 - 16 = 63.
    painter.drawPixmap(QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size),
                       m_hIcon.pixmap(size));
}

// Must run with the lock held, as it removes whatever socket file it finds.
void CMeetingDlg::ListenForQuit()
{
    // The lock is ours, so a socket file left here is a dead window's.
    QLocalServer::removeServer(QuitSocketPath());
    m_pQuitServer = new QLocalServer(this);
    // Only processes of the same user may connect.
    m_pQuitServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A failure is not fatal: the meeting goes on, but the window can't be raised through the
    // socket.
    if (!m_pQuitServer->listen(QuitSocketPath())) {
        qCWarning(lcCalvex) << "no RegMsgQuit socket:" << m_pQuitServer->errorString();
        return;
    }
    connect(m_pQuitServer, &QLocalServer::newConnection, this, &CMeetingDlg::OnQuitConnection);
}

void CMeetingDlg::OnQuitConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QLocalSocket* socket = m_pQuitServer ? m_pQuitServer->nextPendingConnection() : nullptr) {
        // Each connection has its own reader, since a line may arrive in pieces and must not mix
        // with another's.
        m_quitReaders.emplace(socket, QuitLineReader());
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_quitReaders.erase(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const auto found = m_quitReaders.find(socket);
            if (found == m_quitReaders.end())
                return;
            // Reads no more than the reader still has room for, so a long input can't grow the
            // buffer.
            const QuitLineReader::Verdict verdict = found->second.Feed(socket->read(found->second.Room()));
            if (verdict == QuitLineReader::Verdict::NeedMore)
                return;
            // Disconnecting can run the handler above and erase the reader, so `found` must not be
            // used after this; the verdict is a copy.
            socket->disconnectFromServer();
            if (verdict == QuitLineReader::Verdict::Raise)
                OnRegMsgQuit();
        });
    }
}

// Brings the running window to the front and closes nothing. Only a minimised window is maximised
// again; otherwise its size is kept.
void CMeetingDlg::OnRegMsgQuit()
{
    qCInfo(lcCalvex) << "RegMsgQuit: raising the meeting window";
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}
