/*
 * Shows a status text or a watched share's picture, and turns the mouse and key events on it into
 * input for the sharer. OnInitDialog builds the bridge that receives the picture; SetShareType and
 * SetHostId then say what is being watched. SendsInput is the common gate: pointer, keys, Tab
 * handling and the dialog code all ask it, so they switch together when a picture arrives or the
 * host is cleared.
 */
#include "CViewDlg.h"

#include "DialogCode.h"
#include "MediaWindowBridge.h"
#include "RtmpClient.h"
#include "ShareViewInput.h"
#include "SkinKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kViewControls = {
    DialogControl{CViewDlg::IDC_VIEW_STATUS, K::Static, 147, 134, 201, 45, "", DCS_HIDDEN},
};

const DialogTemplate kViewTemplate{CViewDlg::IDD, 510, 316, "MS Shell Dlg", 8, kViewControls};

constexpr int kViewDesktopStreamIndex = 10000;

} // namespace

CViewDlg::CViewDlg(CRtmpClient* client, QWidget* parent) : CDialogBase(kViewTemplate, parent), m_pClient(client) {}

// Defined here because unique_ptr needs the complete MediaWindowBridge to delete it, and the
// header only declares that class.
CViewDlg::~CViewDlg() = default;

bool CViewDlg::OnInitDialog()
{
    // A type or host set before this point is overwritten, so set them once the dialog has been
    // initialised.
    m_nShareType = 0;
    m_nHostID = 0;
    m_bTextMode = false;
    GetDlgItem(IDC_VIEW_STATUS)->hide();
    if (auto* status = GetControl<QLabel>(IDC_VIEW_STATUS)) {
        status->setAlignment(Qt::AlignCenter);
        status->setWordWrap(true);
    }
    dsSetSelfPaint(this, false);
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("whitedialog"));
    // Until this line runs, MediaWindow() returns null and CurrentPicture() an empty image.
    m_pBridge = std::make_unique<MediaWindowBridge>(this, nullptr, m_pClient);
    // A shared window shows at its own size, scaled only to fit (ShareViewInput::FitOf).
    m_pBridge->SetEnlarge(false);
    // Keys reach the frame once it is clicked, so a controller can type.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is held, and the sharer's pointer
    // would not follow a plain hover.
    setMouseTracking(true);
    return true;
}

IMediaWindow* CViewDlg::MediaWindow() const
{
    return m_pBridge.get();
}

QImage CViewDlg::CurrentPicture() const
{
    return m_pBridge ? m_pBridge->CurrentFrame() : QImage();
}

void CViewDlg::SetStatusText(const QString& text, bool textMode)
{
    m_bTextMode = textMode;
    QWidget* status = GetDlgItem(IDC_VIEW_STATUS);
    if (textMode) {
        dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("whitedialog"));
        if (status) {
            status->setVisible(!text.isEmpty());
            if (!text.isEmpty())
                dsSkinWindow(status, SKIN_STATIC, QStringLiteral("roominfo.static"));
        }
    } else {
        dsSetSelfPaint(this, true);
    }
    if (auto* label = qobject_cast<QLabel*>(status))
        label->setText(text);
    update();
}

void CViewDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    if (QWidget* status = GetDlgItem(IDC_VIEW_STATUS)) {
        // The text stays centred in the frame, whatever its size.
        const QSize size = status->size();
        // In an 880 x 520 frame, a 200 x 40 label goes to (340, 240).
        status->move((cx - size.width()) / 2, (cy - size.height()) / 2);
    }
    // With no host watched there is no stream to tell about the new size. Otherwise type 0 is
    // resized by host id and type 1 is refitted through its media window.
    if (m_nHostID == 0 || !m_pClient)
        return;
    if (m_nShareType == 0)
        m_pClient->ResizeVideo(int(m_nHostID), cx, cy, 0, kViewDesktopStreamIndex);
    else if (m_nShareType == 1)
        m_pClient->FitAppShareView(MediaWindow());
}

// The picture is part of the condition because pointer positions can only be mapped against its
// size.
bool CViewDlg::SendsInput() const
{
    return m_pClient && m_nHostID != 0 && m_nShareType == 1 && m_pBridge && !m_pBridge->CurrentFrame().isNull();
}

void CViewDlg::SendPointer(QMouseEvent* event)
{
    if (!SendsInput())
        return;
    const QImage picture = m_pBridge->CurrentFrame();
    // A 1280 x 800 picture in a 640 x 480 frame is drawn 640 x 400 with 40 px above it, so the
    // point (320, 240) becomes (640, 400) in the share.
    const QPoint at = event->position().toPoint();
    const ShareViewInput::SharePoint point =
        ShareViewInput::ToShare(picture.width(), picture.height(), width(), height(), at.x(), at.y());
    // On a release, buttons() no longer holds the button let go, so the smaller mask is what
    // reports the release.
    if (point.valid)
        m_pClient->SendAppSharePointer(point.x, point.y, ShareViewInput::ButtonMaskOf(unsigned(event->buttons())));
}

void CViewDlg::SendKey(QKeyEvent* event, bool down)
{
    // Repeats are dropped, so a held key sends one down and one up.
    if (!SendsInput() || event->isAutoRepeat())
        return;
    const QString text = event->text();
    // Empty text or text of several UTF-16 units gives 0, which leaves the choice to the native
    // keysym or the named keys.
    const char32_t character = text.size() == 1 ? char32_t(text.at(0).unicode()) : 0;
    if (const uint32_t keysym = ShareViewInput::KeysymOf(event->key(), event->nativeVirtualKey(), character))
        m_pClient->SendAppShareKey(keysym, down);
}

void CViewDlg::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    SendPointer(event);
}

void CViewDlg::mouseReleaseEvent(QMouseEvent* event)
{
    SendPointer(event);
}

void CViewDlg::mouseMoveEvent(QMouseEvent* event)
{
    SendPointer(event);
}

bool CViewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_GETDLGCODE) {
        // Answering 0 while no input is sent leaves Enter, Escape and Tab to the dialog's own
        // handling.
        result = SendsInput() ? DLGC_WANTALLKEYS : 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

// When this returns false, QWidget hands Tab on to keyPressEvent, which sends it.
bool CViewDlg::focusNextPrevChild(bool next)
{
    // Tab is the sharer's key (a shell completes with it) while input goes there.
    if (SendsInput())
        return false;
    return CDialogBase::focusNextPrevChild(next);
}

void CViewDlg::keyPressEvent(QKeyEvent* event)
{
    if (SendsInput()) {
        SendKey(event, true);
        // Escape also leaves the page's full screen: it goes on to the page,
        // whose Cancel does only that (inside the meeting window nothing
        // past the frame sees it).
        if (event->key() == Qt::Key_Escape)
            event->ignore();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

void CViewDlg::keyReleaseEvent(QKeyEvent* event)
{
    SendKey(event, false);
}
