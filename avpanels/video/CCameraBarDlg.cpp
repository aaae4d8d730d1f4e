/*
 * Runs a row of six buttons that move a camera for as long as one is held down. OnInitDialog makes
 * the dialog the event filter of its buttons, so a left press sends the code of that button and a
 * left release sends the stop code. SendCameraCode then picks the route, using the camera last
 * named by SetVideo. One table, kButtons, drives skinning, tooltips and layout alike.
 */
#include "CCameraBarDlg.h"

#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"
#include "VideoMeetingState.h"
#include "VideoToolbarRules.h"

#include <QMouseEvent>

#include <array>

namespace {

using K = DialogControlKind;
using D = CCameraBarDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_UP, K::PushButton, 7, 1, 12, 11},
    DialogControl{D::IDC_DOWN, K::PushButton, 21, 1, 12, 11},
    DialogControl{D::IDC_LEFT, K::PushButton, 35, 1, 12, 11},
    DialogControl{D::IDC_RIGHT, K::PushButton, 49, 1, 12, 11},
    DialogControl{D::IDC_FAR, K::PushButton, 63, 1, 12, 11},
    DialogControl{D::IDC_NEAR, K::PushButton, 77, 1, 12, 11},
};

const DialogTemplate kTemplate{D::IDD, 180, 14, "MS Shell Dlg", 9, kControls};

// The name is the key that the layout rows in RecalcLayout use, so both must be spelled the same.
// The tip is a pointer to the global text, so ApplyLanguage reads the current language each time
// it runs.
struct CameraButton
{
    int id;
    const char* name;
    const char* image;
    const QString* tip;
};

const std::array kButtons = {
    CameraButton{D::IDC_UP, "UpBtn", "#button.cameraup.01", &g_VM_controlvideo_up},
    CameraButton{D::IDC_DOWN, "DownBtn", "#button.cameradown.01", &g_VM_controlvideo_down},
    CameraButton{D::IDC_LEFT, "LeftBtn", "#button.cameraleft.01", &g_VM_controlvideo_left},
    CameraButton{D::IDC_RIGHT, "RightBtn", "#button.cameraright.01", &g_VM_controlvideo_right},
    CameraButton{D::IDC_FAR, "FarBtn", "#button.camerafar.01", &g_VM_controlvideo_far},
    CameraButton{D::IDC_NEAR, "NearBtn", "#button.cameranear.01", &g_VM_controlvideo_near},
};

} // namespace

CCameraBarDlg::CCameraBarDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core) {}

CCameraBarDlg::~CCameraBarDlg() = default;

bool CCameraBarDlg::OnInitDialog()
{
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("borderchilddialog"), 1);
    for (const CameraButton& button : kButtons) {
        QWidget* widget = GetDlgItem(button.id);
        dsSkinWindow(widget, SKIN_BUTTON, QStringLiteral("general.image.button"), 1);
        dsSetDrawItemValue(widget, QStringLiteral("button.image"), QString::fromLatin1(button.image));
        // The bar sees its buttons' presses and releases, as a message filter would.
        widget->installEventFilter(this);
    }
    ApplyLanguage();
    return true;
}

void CCameraBarDlg::ApplyLanguage()
{
    for (const CameraButton& button : kButtons)
        dsSetToolTip(GetDlgItem(button.id), *button.tip);
}

// Only stores the target; SendCameraCode reads it anew for each code.
void CCameraBarDlg::SetVideo(int userId, bool isLocal, int videoIndex)
{
    m_nUserID = userId;
    m_bLocal = isLocal;
    m_nVideoIndex = videoIndex;
}

void CCameraBarDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

void CCameraBarDlg::RecalcLayout()
{
    // A resize can come before the buttons exist, and then there is nothing to lay out.
    if (!IsInitialized() || !GetDlgItem(IDC_UP))
        return;
    // Both lists are filled again on every call, so they must be emptied first or the widgets and
    // rows would pile up.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    for (const CameraButton& button : kButtons)
        m_Layout.AddWidget(button.name, GetDlgItem(button.id));
    m_LayoutTable.AddRow("EvaLayout,0,0,8,8");
    // Columns and cells have to line up: the 10 wide column has an empty cell, each column of 20
    // holds one button, and X ends the row empty. Another button needs a further column here and
    // its name below.
    m_LayoutTable.AddRow("zzz,10,20,20,20,20,20,20,X,");
    m_LayoutTable.AddRow("A,,UpBtn,DownBtn,LeftBtn,RightBtn,FarBtn,NearBtn,,");
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
}

void CCameraBarDlg::SendCameraCode(int code)
{
    if (m_bLocal) {
        // Without a media client the code for the own camera is dropped.
        if (CRtmpClient* client = m_core.MediaClient())
            client->MoveCamera(code);
    } else {
        m_core.MoveRemoteCamera(static_cast<uint32_t>(m_nUserID), code);
    }
}

bool CCameraBarDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                auto* widget = qobject_cast<QWidget*>(watched);
                const int id = widget ? GetDlgCtrlID(widget) : 0;
                SendCameraCode(VideoToolbarRules::CameraCodeForButton(id));
            } else {
                // Qt keeps sending mouse events to the button that was pressed, so the stop
                // arrives even if the pointer has left it before the release.
                SendCameraCode(CAMERA_MOVE_STOP);
            }
        }
    }
    // The event is passed on, so the button still gets its normal press and release handling.
    return CDialogBase::eventFilter(watched, event);
}

void CCameraBarDlg::mousePressEvent(QMouseEvent* event)
{
    // A press on the bar between the buttons still sends its "no direction".
    if (event->button() == Qt::LeftButton)
        SendCameraCode(CAMERA_MOVE_NONE);
    CDialogBase::mousePressEvent(event);
}

void CCameraBarDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendCameraCode(CAMERA_MOVE_STOP);
    CDialogBase::mouseReleaseEvent(event);
}
