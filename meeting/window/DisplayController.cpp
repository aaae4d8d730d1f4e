#include "DisplayController.h"

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CallsController.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageLoader.h"
#include "LiveMeetingRules.h"

#include <QScreen>

#include <algorithm>
#include <span>

namespace {

// A top-level window with a caption and a frame to size it by; no close box:
// the way back is the same command.
constexpr Qt::WindowFlags kDetachedFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                           | Qt::WindowMinMaxButtonsHint;

} // namespace

DisplayController::DisplayController(CMeetingMainDlg& window)
    : m_window(window)
{
}

void DisplayController::ToggleFullScreen(bool full)
{
    CVideoPanelDlg* panel = m_window.m_Panels.m_pVideoPanelDlg.get();
    if (!panel || full == theApp.m_bFullScreen)
        return;
    if (!full) {
        panel->setParent(&m_window, Qt::Widget);
        // The layout places the panel only where its table changed: it goes
        // back where it was.
        panel->setGeometry(m_rcPanelInWindow);
        panel->show();
        panel->SetFullScreenMode(false);
        theApp.m_bFullScreen = false;
        m_window.Layout();
        return;
    }
    const auto count = static_cast<size_t>(std::clamp(theApp.m_nMonitorCount, 0, CMeetingMainDlg::kMaxMonitors));
    const std::span<const QRect> monitors(theApp.m_rcMonitors.data(), count);
    const int index = LiveMeetingRules::FullScreenMonitor(monitors, m_window.frameGeometry());
    QRect target = index >= 0 ? monitors[static_cast<size_t>(index)] : QRect();
    if (target.isEmpty() && m_window.screen())
        target = m_window.screen()->geometry();
    m_rcPanelInWindow = panel->geometry();
    theApp.m_bFullScreen = true;
    m_window.Layout();
    // Still a window of the meeting window's: it runs modal, and a window
    // that is not its own is blocked by it (no clicks, no keys, never active).
    panel->setParent(&m_window, kDetachedFlags);
    panel->show();
    panel->setGeometry(target);
    panel->SetFullScreenMode(true);
}

void DisplayController::ChangeLanguage(const QString& locale)
{
    // A missing file loads as empty texts; every step still runs.
    LoadLanguage(locale);
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pUserListDlg)
        m_window.m_Panels.m_pUserListDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pDocListDlg)
        m_window.m_Panels.m_pDocListDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pDataDlg)
        m_window.m_Panels.m_pDataDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pVideoPanelDlg)
        m_window.m_Panels.m_pVideoPanelDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pExchangeAreaDlg)
        m_window.m_Panels.m_pExchangeAreaDlg->ApplyLanguage();
    if (m_window.m_Panels.m_pDataDlg) {
        AMFVariant arguments = AMFVariant::MakeArray();
        arguments.PushToArray(AMFVariant(locale.toStdString()));
        m_window.m_Panels.m_pDataDlg->CallWhiteboard("changeLanguage", arguments);
    }
    // Dialogs never opened read the new texts when they are made.
    m_window.m_Video.m_Devices.ApplyLanguage();
    if (CMakeCallDlg* pad = m_window.m_pCalls ? m_window.m_pCalls->MakeCallDlg() : nullptr)
        pad->ApplyLanguage();
    CRightsManager::GetInstance()->RelabelAll();
    const unsigned liveUser = m_window.m_Session.m_nLiveUserID;
    if (theApp.m_nProductType == 1 && liveUser != 0 && m_window.m_Panels.m_pVideoPanelDlg) {
        if (CVideoDlg* video = m_window.m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(liveUser), 0))
            video->ApplyLanguage();
    }
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetLocale(locale);
    m_window.ApplyWindowMenuLanguage();
}
