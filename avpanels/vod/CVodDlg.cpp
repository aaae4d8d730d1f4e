#include "CVodDlg.h"

#include "AMFVariant.h"
#include "CListCtrlEx.h"
#include "DownloadList.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VodRecordList.h"

#ifdef TESSALY_VOD_BROWSER
#include "CExplorer_voteresult.h"
#include "ExplorerPage.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#endif

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

using K = DialogControlKind;
using D = CVodDlg;

constexpr std::array kVodControls = {
    DialogControl{D::IDC_REFRESH, K::PushButton, 23, 16, 50, 14},
    DialogControl{D::IDC_RECORDS, K::Custom, 25, 41, 193, 235},
    DialogControl{D::IDC_PLAYER, K::Custom, 235, 76, 245, 151},
    DialogControl{D::IDC_STOP, K::PushButton, 387, 16, 50, 14},
};

const DialogTemplate kVodTemplate{D::IDD, 512, 337, "MS Shell Dlg", 8, kVodControls};

struct LayoutWidget
{
    const char* name;
    int id;
};

constexpr LayoutWidget kLayoutWidgets[] = {
    {"VodList", D::IDC_RECORDS},
    {"RefreshBtn", D::IDC_REFRESH},
    {"StopBtn", D::IDC_STOP},
    {"VodPlayer", D::IDC_PLAYER},
};

struct Column
{
    const QString* title;
};

const std::array kColumns = {Column{&g_VOD_List_Name}, Column{&g_VOD_List_Length}, Column{&g_VOD_List_Operate}};
constexpr int kOperateColumn = 2;
constexpr int kOperateWidth = 45;

void SetButtonText(QWidget* button, const QString& text)
{
    dsSetDrawItemValue(button, QStringLiteral("general.text"), text);
    if (auto* push = qobject_cast<QAbstractButton*>(button))
        push->setText(text);
}

// The browser control fills the player area; made at the first address so a
// page that never plays starts no browser engine.
void NavigateInArea(QWidget* area, const QString& url, const QByteArray& cookieName, const QByteArray& cookieValue)
{
#ifdef TESSALY_VOD_BROWSER
    // How long the player waits for the browser's cookie store to take the session.
    constexpr int kCookieWaitMs = 2000;
    auto* browser = area->findChild<CExplorer_voteresult*>();
    if (!browser) {
        browser = new CExplorer_voteresult(area);
        // The chairman's start plays the recording on every page at once,
        // where nobody clicked: the player starts without a gesture.
        browser->GetPage()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        auto* layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        browser->show();
    }
    // The session goes with the page and its video, as with the program's own
    // calls. The cookie store takes a cookie on another thread: the page is
    // asked for once the store has it (or after a bounded wait), never before,
    // and only if no later address took its place meanwhile.
    static constexpr char kWanted[] = "tessalyWantedUrl";
    static constexpr char kCookieFor[] = "tessalySessionCookie";
    browser->setProperty(kWanted, url);
    const QUrl address(url);
    const QUrl origin = address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QByteArray stored = origin.toEncoded() + ' ' + cookieValue;
    if (cookieName.isEmpty() || cookieValue.isEmpty() || address.host().isEmpty()
        || browser->property(kCookieFor).toByteArray() == stored) {
        browser->Navigate(url);
        return;
    }
    browser->setProperty(kCookieFor, stored);
    const QPointer<CExplorer_voteresult> target(browser);
    const auto done = std::make_shared<bool>(false);
    const auto go = [target, url, done] {
        if (*done || !target || target->property(kWanted).toString() != url)
            return;
        *done = true;
        target->Navigate(url);
    };
    QWebEngineCookieStore* store = browser->GetProfile()->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, browser,
                     [go, cookieName](const QNetworkCookie& added) {
                         if (added.name() == cookieName)
                             go();
                     });
    QTimer::singleShot(kCookieWaitMs, browser, go);
    QNetworkCookie cookie(cookieName, cookieValue);
    cookie.setHttpOnly(true);
    cookie.setPath(QStringLiteral("/"));
    store->setCookie(cookie, origin);
#else
    (void)area;
    (void)url;
    (void)cookieName;
    (void)cookieValue;
#endif
}

} // namespace

CVodDlg::CVodDlg(std::string webBaseUrl, std::string meetingId, QWidget* parent)
    : CDialogBase(kVodTemplate, parent),
      m_navigate([this](QWidget* area, const QString& url) {
          NavigateInArea(area, url, m_cookieName, m_cookieValue ? m_cookieValue() : QByteArray());
      }),
      m_rules(*this, std::move(webBaseUrl), std::move(meetingId))
{
    SetControlFactory(IDC_RECORDS, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new CListCtrlEx(owner);
    });
    SetControlFactory(IDC_PLAYER, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new QWidget(owner);
    });
}

CVodDlg::~CVodDlg() = default;

CListCtrlEx* CVodDlg::RecordList() const
{
    return GetControl<CListCtrlEx>(IDC_RECORDS);
}

void CVodDlg::Refresh()
{
    m_rules.Refresh();
}

bool CVodDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    SetUpDownloadList(*RecordList(), static_cast<int>(kColumns.size()));
    for (const int id : {IDC_REFRESH, IDC_STOP}) {
        auto* button = GetControl<QPushButton>(id);
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(GetControl<QPushButton>(IDC_REFRESH), &QPushButton::clicked, this, [this] { m_rules.Refresh(); });
    connect(GetControl<QPushButton>(IDC_STOP), &QPushButton::clicked, this, [this] { m_rules.Stop(); });
    ApplyLanguage();
    SetColumnWidths();
    ApplyLayout(false);
    return true;
}

void CVodDlg::ApplyLanguage()
{
    SetButtonText(GetDlgItem(IDC_REFRESH), g_VOD_RefreshList);
    SetButtonText(GetDlgItem(IDC_STOP), g_VOD_StopShare);
    CListCtrlEx* list = RecordList();
    if (!list)
        return;
    QStringList titles;
    for (const Column& column : kColumns)
        titles << *column.title;
    list->setHorizontalHeaderLabels(titles);
    for (int row = 0; row < list->rowCount(); ++row)
        dsSetEventItemValueEx(list, row, kOperateColumn, QStringLiteral("downfile"), QStringLiteral("textdefault"),
                              g_VOD_List_Start);
}

void CVodDlg::SetColumnWidths()
{
    CListCtrlEx* list = RecordList();
    // What the length and the start link show, with a cell's margins; the
    // longest length is "hh:mm:ss".
    const QFontMetrics cells = list->fontMetrics();
    const QFontMetrics headers = list->horizontalHeader()->fontMetrics();
    constexpr int kMargins = 16;
    const int lengthNeeds = qMax(headers.horizontalAdvance(g_VOD_List_Length),
                                 cells.horizontalAdvance(QStringLiteral("00:00:00"))) + kMargins;
    const int operateNeeds = qMax(kOperateWidth, qMax(headers.horizontalAdvance(g_VOD_List_Operate),
                                                      cells.horizontalAdvance(g_VOD_List_Start)) + kMargins);
    // The client width follows a resize at once; the viewport only once
    // laid out. Room is left for a scroll bar, so the row never scrolls sideways.
    const int width = list->contentsRect().width() - list->verticalScrollBar()->sizeHint().width();
    const VodRecordList::ColumnWidths widths = VodRecordList::SplitColumns(width, lengthNeeds, operateNeeds);
    list->setColumnWidth(0, widths.name);
    list->setColumnWidth(1, widths.length);
    list->setColumnWidth(kOperateColumn, widths.operate);
}

void CVodDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    if (!RecordList())
        return;
    ApplyLayout(m_bPlaying);
    SetColumnWidths();
}

bool CVodDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_LISTEX_DOWNFILE) {
        AskWhoHoldsTheChair();
        m_rules.StartClicked(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CVodDlg::SetRecordList(const AMFVariant& rows)
{
    AskWhoHoldsTheChair();
    m_rules.SetRecordList(rows);
    FillList();
}

void CVodDlg::OnRecordListFailed()
{
    m_rules.OnRecordListFailed();
}

void CVodDlg::PlayRecord(int recordId)
{
    AskWhoHoldsTheChair();
    m_rules.PlayRecord(recordId);
}

void CVodDlg::AskWhoHoldsTheChair()
{
    if (m_isChairman)
        m_rules.SetChairman(m_isChairman());
}

void CVodDlg::SetChairman(bool chairman)
{
    const bool changed = chairman != m_rules.Chairman();
    m_rules.SetChairman(chairman);
    // Play is the chairman's link: the others see it grey.
    if (changed)
        FillList();
    // A page already playing follows a chair that changed hands.
    if (m_bPlaying)
        EnableStop(chairman);
}

void CVodDlg::FillList()
{
    CListCtrlEx* list = RecordList();
    if (!list)
        return;
    list->setRowCount(0);
    for (const VodRecordRow& row : m_rules.Rows()) {
        const int index = AppendDownloadListRow(*list);
        dsSetDrawItemValueEx(list, index, 0, QStringLiteral("textdefault"), QString::fromStdString(row.m_strName));
        dsSetDrawItemValueEx(list, index, 1, QStringLiteral("textdefault"), VodRecordList::LengthText(row.m_nSeconds));
        // Only the chairman starts a recording, for everybody; the others'
        // pages follow his. Theirs shows Play grey, not as a link.
        if (m_rules.Chairman()) {
            dsSetItemStyle(list, index, kOperateColumn, QStringLiteral("linkstaticdown"));
            dsSetEventItemValueEx(list, index, kOperateColumn, QStringLiteral("downfile"), QStringLiteral("textdefault"),
                                  g_VOD_List_Start);
        } else {
            dsSetItemStyle(list, index, kOperateColumn, QStringLiteral("textdisabled"));
            dsSetDrawItemValueEx(list, index, kOperateColumn, QStringLiteral("textdefault"), g_VOD_List_Start);
        }
        list->item(index, 0)->setData(Qt::UserRole, row.m_nRecordID);
    }
}

void CVodDlg::RequestRecordList()
{
    m_sigRequestList.Emit();
}

void CVodDlg::PublishPlayerItem(int recordId)
{
    m_sigPublishPlayer.Emit(recordId);
}

void CVodDlg::SetSessionCookie(const QByteArray& name, std::function<QByteArray()> value)
{
    m_cookieName = name;
    m_cookieValue = std::move(value);
}

void CVodDlg::DeletePlayerItem()
{
    m_sigDeletePlayer.Emit();
}

void CVodDlg::Navigate(const std::string& url)
{
    m_bPlaying = m_rules.Playing();
    m_strPlayerUrl = QString::fromStdString(url);
    if (m_navigate)
        m_navigate(GetDlgItem(IDC_PLAYER), m_strPlayerUrl);
}

void CVodDlg::ApplyLayout(bool playing)
{
    m_bPlaying = playing;
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    for (const LayoutWidget& widget : kLayoutWidgets)
        m_Layout.AddWidget(widget.name, GetDlgItem(widget.id));
    const VodPlayer::LayoutRows& rows = VodPlayer::Layout(playing);
    for (const char* row : rows.rows) {
        // The stop button's column is 60 pixels, or what its caption needs
        // in the current language, so the caption is never cut.
        if (playing && row == rows.rows[1]) {
            QWidget* stop = GetDlgItem(IDC_STOP);
            const int width = qMax(60, stop->fontMetrics().horizontalAdvance(g_VOD_StopShare) + 16);
            m_LayoutTable.AddRow(QString::asprintf(" zzz,X,%d", width).toStdString());
            continue;
        }
        m_LayoutTable.AddRow(row);
    }
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
    update();
}

void CVodDlg::EnableRefresh(bool enabled)
{
    GetDlgItem(IDC_REFRESH)->setEnabled(enabled);
}

void CVodDlg::EnableStop(bool enabled)
{
    GetDlgItem(IDC_STOP)->setEnabled(enabled);
}
