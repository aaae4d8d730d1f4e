/*
 * Builds the settings window and moves settings between its pages and the stored file. InitForUser
 * prepares each opening: local mode loads the stored record into the device page and, with the
 * video feature, the transport page, while remote mode shows the device page alone, filled from
 * the report. An Apply on either of those pages arrives in OnTabApplied, which saves in local mode
 * only. m_bLocal steers layout, tab switching and saving, so it has to be set before any of these
 * run.
 */
#include "CSetDlg.h"

#include "AVSetting.h"
#include "CMeetingApp.h"
#include "LanguageTexts.h"
#include "MeetingConstants.h"
#include "SkinKit.h"

#include <QTabBar>

#include <array>

namespace {

constexpr std::array kControls = {
    DialogControl{CSetDlg::IDC_TAB, DialogControlKind::Tab, 0, 0, 307, 356},
};

const DialogTemplate kTemplate{CSetDlg::IDD, 308, 378, "宋体", 9, kControls};

// Pixels of the window layout: the tab strip sits this far down, the pages
// below it, inset from the tab area.
constexpr int kTabTop = 30;
constexpr int kTabBottomGap = 10;
constexpr int kPageTop = 30;
constexpr int kPageInset = 4;
constexpr int kRemoteTop = 38;
constexpr int kTabItemWidth = 200;
constexpr int kTabItemHeight = 25;
constexpr int kTabMinWidth = 100;

} // namespace

CSetDlg::CSetDlg(CMediaDevices& devices, AVSettingsHost& host, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_tab1(devices, host)
    , m_tab2(devices)
    , m_tab3(devices)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QTabBar* CSetDlg::TabControl() const { return GetControl<QTabBar>(IDC_TAB); }

QSize CSetDlg::WindowSize(bool local, bool videoFeature)
{
    if (!videoFeature)
        return {425, 265};
    return local ? QSize(425, 600) : QSize(425, 370);
}

bool CSetDlg::OnInitDialog()
{
    // The change handler is connected last because QTabBar already reports a change when its first
    // tab is added, before the other pages are created. The first page is therefore shown by the
    // direct call to OnTabSelChange.
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    setWindowTitle(g_TBM_label_setting);
    QTabBar* tab = TabControl();
    tab->setExpanding(false);
    // Tabs as wide as kTabItemWidth where three fit, never below kTabMinWidth.
    tab->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; max-width: %2px; height: %3px; }")
                           .arg(kTabMinWidth)
                           .arg(kTabItemWidth)
                           .arg(kTabItemHeight));
    tab->addTab(g_SSM_tab_1_avSetting);
    m_tab1.Create(this, true);
    m_tab1.m_sigApplied.Connect(this, &CSetDlg::OnTabApplied);
    m_tab1.m_sigPicture.Connect(this, &CSetDlg::OnTabPicture);
    if (theApp.m_bUseVideo) {
        tab->addTab(g_BannerTitle);
        m_tab2.Create(this, true);
        tab->addTab(g_VideoTransferDlg_Caption);
        m_tab3.Create(this, true);
        m_tab3.m_sigApplied.Connect(this, &CSetDlg::OnTabApplied);
    }
    tab->setCurrentIndex(0);
    OnTabSelChange(0);
    connect(tab, &QTabBar::currentChanged, this, [this](int index) { OnTabSelChange(index); });
    return true;
}

void CSetDlg::InitForUser(bool local, unsigned remoteUserId, const AMFVariant* report)
{
    // The window and its pages are created on the first opening only; later openings refill the
    // same controls.
    if (!IsInitialized())
        Create(parentWidget(), false);
    m_bLocal = local;
    m_tab1.SetLocal(local);
    if (local) {
        const AMFVariant record = AVSetting::Load(ProfileStore::ForUser());
        // The lists are filled before the record is applied, because SetConfig selects entries by
        // index and an index finds nothing in an empty list.
        m_tab1.FillLists();
        m_tab1.SetConfig(record);
        TabControl()->show();
        if (theApp.m_bUseVideo)
            m_tab3.SetConfig(record);
        // A remote opening may have left the wrong page visible, so the page of the current tab is
        // shown again.
        OnTabSelChange(TabControl()->currentIndex());
    } else {
        m_tab1.SetUserID(remoteUserId);
        m_tab1.SetDevices(report);
        TabControl()->hide();
        m_tab2.hide();
        m_tab3.hide();
        m_tab1.show();
    }
    PlacePages(width(), height());
    // The rows depend on the mode also when the window keeps its size.
    m_tab1.RefreshLayout();
}

void CSetDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    if (IsInitialized())
        PlacePages(cx, cy);
}

void CSetDlg::PlacePages(int width, int height)
{
    // Worked example for local mode at 425 x 600: the tab area starts at y 30 and is 560 high, so
    // each page lies at (4, 60) and measures 417 x 526.
    const QRect tabArea(0, kTabTop, width, height - kTabTop - kTabBottomGap);
    TabControl()->setGeometry(tabArea.left(), tabArea.top(), tabArea.width(), kTabItemHeight + 4);
    if (!m_bLocal) {
        // QRect counts both corner points as inside: at 425 x 370 the page runs from (4, 38) to
        // (421, 360), which is 418 x 323.
        m_tab1.setGeometry(QRect(QPoint(kPageInset, kRemoteTop), QPoint(width - kPageInset, height - kTabBottomGap)));
        m_tab1.show();
        return;
    }
    const QRect page = tabArea.adjusted(kPageInset, kPageTop, -kPageInset, -kPageInset);
    for (CDialogBase* tab : {static_cast<CDialogBase*>(&m_tab1), static_cast<CDialogBase*>(&m_tab2),
                             static_cast<CDialogBase*>(&m_tab3)})
        if (tab->IsInitialized())
            tab->setGeometry(page);
}

void CSetDlg::OnTabSelChange(int index)
{
    if (!m_bLocal)
        return;
    // The order has to match the order of the addTab calls in OnInitDialog, since the tab index
    // picks the page.
    const std::array<CDialogBase*, 3> pages = {&m_tab1, &m_tab2, &m_tab3};
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->IsInitialized())
            pages[i]->setVisible(static_cast<int>(i) == index);
}

void CSetDlg::ApplyLanguage()
{
    m_tab1.ApplyLanguage();
    QTabBar* tab = TabControl();
    tab->setTabText(0, g_SSM_tab_1_avSetting);
    if (theApp.m_bUseVideo && m_tab2.IsInitialized()) {
        m_tab2.ApplyLanguage();
        tab->setTabText(1, g_BannerTitle);
        m_tab3.ApplyLanguage();
        tab->setTabText(2, g_VideoTransferDlg_Caption);
    }
    setWindowTitle(g_TBM_label_setting);
}

void CSetDlg::OnTabApplied()
{
    if (m_bLocal)
        SaveSettings();
}

ProfileStatus CSetDlg::SaveSettings()
{
    AMFVariant update;
    update["Config1"] = m_tab1.GetConfig().ToVariant();
    // An unloaded transport page adds no "Config2" to the update, so the merge leaves the stored
    // one in place.
    if (m_tab3.IsLoaded())
        update["Config2"] = m_tab3.GetConfig();
    const ProfileStore store = ProfileStore::ForUser();
    // The file is read again for every save and the update laid over it, so keys that the pages do
    // not write survive.
    AMFVariant merged = AVSetting::Merge(AVSetting::Load(store), update);
    // The record always carries every device key; a null "VideoSizeValue"
    // says no camera size was applied yet.
    if (!merged["Config1"].HasKey("VideoSizeValue"))
        merged["Config1"]["VideoSizeValue"] = AMFVariant();
    const ProfileStatus status = store.Save(g_strAvSettingFile, merged);
    if (status != ProfileStatus::Ok)
        qWarning("av settings not saved: %s", ProfileStatusText(status));
    return status;
}

void CSetDlg::OnTabPicture(AMFVariant value) { m_sigPicture.Emit(value); }
