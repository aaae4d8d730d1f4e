#include "CWBDialog.h"

#include "CShockwaveflash1.h"
#include "FlashXml.h"
#include "IWhiteboardOutbox.h"
#include "WhiteboardMovieCalls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

Q_LOGGING_CATEGORY(lcWhiteboard, "tessaly.whiteboard")

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CWBDialog::IDC_FLASH, K::Custom, 0, 0, 300, 200},
};

const DialogTemplate kTemplate{CWBDialog::IDD, 300, 200, "MS Shell Dlg", 9, kControls};

// The movie's functions whose answer a caller reads. Every other call (the
// host's calls return nothing the host uses) goes out without waiting, so a
// server message that reaches the movie never holds the window.
constexpr std::array<std::string_view, 2> kAnsweredCalls = {"GetCurPage", "ShapeCount"};

bool IsAnswered(const std::string& name)
{
    return std::find(kAnsweredCalls.begin(), kAnsweredCalls.end(), name) != kAnsweredCalls.end();
}

} // namespace

CWBDialog::CWBDialog(const QString& baseUrl, IWhiteboardOutbox* outbox, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_strBaseUrl(baseUrl)
    , m_pOutbox(outbox)
    , m_pParent(parent)
{
    SetControlFactory(IDC_FLASH, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CShockwaveflash1(owner); });
    m_pReplay = new QTimer(this);
    m_pReplay->setInterval(WhiteboardCallQueue::kReplayTickMs);
    connect(m_pReplay, &QTimer::timeout, this, [this] { ReplayNext(); });
}

CWBDialog::~CWBDialog() = default;

QString CWBDialog::MovieUrl() const
{
    return m_strBaseUrl + QLatin1String(kMoviePath);
}

bool CWBDialog::OnInitDialog()
{
    if (!m_pParent)
        m_pParent = parentWidget();
    m_pFlash = GetControl<CShockwaveflash1>(IDC_FLASH);
    if (m_pFlash) {
        connect(m_pFlash, &CShockwaveflash1::FlashCall, this, &CWBDialog::OnFlashCall);
        m_pFlash->LoadMovie(0, MovieUrl());
    }
    OnSize(0, width(), height());
    return true;
}

void CWBDialog::OnSize(int, int cx, int cy)
{
    if (m_pFlash)
        m_pFlash->setGeometry(0, 0, cx, cy);
    update();
}

std::string CWBDialog::CallFlash(const std::string& name, const AMFVariant& args)
{
    if (name == "InitWB" && !m_pShortcut) {
        // Application-wide, never system-wide: the key reaches the tool only
        // while this program has the focus.
        m_pShortcut = new QShortcut(QKeySequence(QString::fromLatin1(kScreenshotKey)), this);
        m_pShortcut->setContext(Qt::ApplicationShortcut);
        connect(m_pShortcut, &QShortcut::activated, this, [this] { OnCatchScreen(); });
    }
    // The meeting window turns Up/Down/PageUp/PageDown into "OnPageUP" and
    // "OnPageDown"; while the movie has the keyboard the same key reaches it
    // and it turns the page itself. One press turns one page.
    if ((name == "OnPageDown" || name == "OnPageUP") && m_pFlash && m_pFlash->isAncestorOf(QApplication::focusWidget()))
        return std::string();
    if (!m_queue.Admit(name, args))
        return std::string();
    return Send(name, args);
}

std::string CWBDialog::Send(const std::string& name, const AMFVariant& args)
{
    if (!m_pFlash)
        return std::string();
    qCDebug(lcWhiteboard).noquote() << "to the movie:" << QString::fromStdString(name);
    const QString request = QString::fromStdString(BuildFlashInvoke(name, args));
    if (IsAnswered(name))
        return m_pFlash->CallFunction(request).toStdString();
    m_pFlash->PostCall(request);
    return std::string();
}

void CWBDialog::OnFlashCall(const QString& request)
{
    qCDebug(lcWhiteboard).noquote() << "from the movie:" << request.left(200);
    // Handled after the movie's call has returned: a call back into the movie
    // from inside it would wait for an answer that cannot come until then.
    QMetaObject::invokeMethod(
        this, [this, text = request.toStdString()] { WhiteboardMovieCalls::DispatchRequest(text, *this); },
        Qt::QueuedConnection);
}

void CWBDialog::OnCreateComplete()
{
    m_queue.SetReady();
    if (m_queue.Pending() && !m_pReplay->isActive())
        m_pReplay->start();
}

void CWBDialog::ReplayNext()
{
    WhiteboardCallQueue::Call call;
    if (!m_queue.TakeNext(call)) {
        m_pReplay->stop();
        return;
    }
    Send(call.name, call.args);
    if (!m_queue.Pending())
        m_pReplay->stop();
}

void CWBDialog::OnGoPage(const AMFVariant& document)
{
    if (m_pOutbox)
        m_pOutbox->PublishPage(document);
}

void CWBDialog::OnPageDown(const AMFVariant& document)
{
    m_sigPageDown.Emit(document);
}

void CWBDialog::OnZoomInfo(unsigned int zoomType, double zoomValue)
{
    if (m_pOutbox)
        m_pOutbox->PublishZoom(zoomType, zoomValue);
}

void CWBDialog::OnChange(const AMFVariant& record)
{
    if (m_pOutbox)
        m_pOutbox->SendChange(record);
}

void CWBDialog::OnLaserChange(const AMFVariant& value)
{
    if (m_pOutbox)
        m_pOutbox->SendLaser(value);
}

void CWBDialog::OnMediaChange(unsigned int targetUserId, const std::string& type, double position, bool justJoined)
{
    if (m_pOutbox)
        m_pOutbox->PublishMediaState(targetUserId, type, position, justJoined);
}

void CWBDialog::OnScroll(double x, double y)
{
    if (m_pOutbox)
        m_pOutbox->SendScroll(x, y);
}

void CWBDialog::OnGotoStep(int direction, int index)
{
    if (m_pOutbox)
        m_pOutbox->PublishStep(direction, index);
}

void CWBDialog::SetScreenshotTool(std::function<bool()> allowed, std::function<void()> run)
{
    m_screenshotAllowed = std::move(allowed);
    m_screenshotTool = std::move(run);
}

void CWBDialog::OnCatchScreen()
{
    if (!m_screenshotTool || m_bScreenshotRunning || (m_screenshotAllowed && !m_screenshotAllowed()))
        return;
    // The tool runs modally: a second key press meanwhile opens no second one.
    m_bScreenshotRunning = true;
    m_screenshotTool();
    m_bScreenshotRunning = false;
    if (QWidget* main = window())
        main->activateWindow();
}

void CWBDialog::ToggleMaximised()
{
    if (m_bMaximised)
        Restore();
    else
        Maximise();
}

void CWBDialog::Maximise()
{
    m_bMaximised = true;
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(screen);
    show();
    activateWindow();
    // Escape goes to whatever inside has the keyboard (the movie takes it for
    // itself): the dialog looks at every key before its children do.
    qApp->installEventFilter(this);
}

void CWBDialog::Restore()
{
    if (!m_bMaximised)
        return;
    qApp->removeEventFilter(this);
    setParent(m_pParent, Qt::Widget);
    m_bMaximised = false;
    show();
    m_sigRestored.Emit();
}

void CWBDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to the movie (its text tool), never to the dialog.
        if (m_pFlash) {
            QWidget* target = m_pFlash->focusWidget() ? m_pFlash->focusWidget() : m_pFlash;
            if (target != this)
                QApplication::sendEvent(target, event);
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape never closes the page; it only leaves the maximised mode.
        Restore();
        event->accept();
        return;
    default:
        CDialogBase::keyPressEvent(event);
    }
}

bool CWBDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bMaximised && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* target = qobject_cast<QWidget*>(watched);
        // The key still reaches its target; only the dialog's own handling is skipped.
        if (target && (target == this || isAncestorOf(target)))
            QTimer::singleShot(0, this, [this] { Restore(); });
    }
    return CDialogBase::eventFilter(watched, event);
}

void CWBDialog::changeEvent(QEvent* event)
{
    CDialogBase::changeEvent(event);
    // Another window took the focus: the whiteboard goes back into the data area.
    if (event->type() == QEvent::ActivationChange && m_bMaximised && !isActiveWindow())
        QTimer::singleShot(0, this, [this] { Restore(); });
}
