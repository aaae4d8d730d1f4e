/*
 * Asks the web service for the meeting grid, shows its rows in a skinned list and ends the dialog
 * with the meeting id of the clicked row. The caller sets the query with SetLoginUser before the
 * dialog opens, because OnInitDialog already sends the first request. The reply arrives later as a
 * window message; FillList keeps the whole result in m_varGrid, and a search filters that result
 * without a new request. Both paths build their rows through AddMeetingRow, which stores the id
 * that OnJoinLink reads back.
 */
#include "CMeetListDlg.h"

#include "CListCtrlEx.h"
#include "CMeetingApp.h"
#include "CWebServiceClient.h"
#include "DownloadList.h"
#include "LanguageTexts.h"
#include "MeetingGrid.h"
#include "SkinKit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array kControls = {
    DialogControl{CMeetListDlg::IDC_REFRESH, DialogControlKind::PushButton, 7, 9, 52, 14},
    DialogControl{CMeetListDlg::IDC_SEARCH_TEXT, DialogControlKind::Edit, 246, 10, 59, 14},
    DialogControl{CMeetListDlg::IDC_SEARCH, DialogControlKind::PushButton, 307, 9, 19, 17},
    DialogControl{CMeetListDlg::IDC_MEETINGS, DialogControlKind::Custom, 7, 30, 319, 177},
};

const DialogTemplate kTemplate{CMeetListDlg::IDD, 332, 214, "MS Shell Dlg", 8, kControls};

struct Column
{
    // Points at the language text itself, so ApplyLanguage picks up the value the text has at that
    // moment.
    const QString* title; // null: no title
    int width;
};

// These widths hold only until the first fill; FitColumns then sets all four from the contents.
const std::array kColumns = {
    Column{&g_MeetListDlg_MeetName, 130},
    Column{&g_MeetListDlg_MeetID, 130},
    Column{&g_MeetListDlg_UserCount, 130},
    Column{nullptr, 75},
};

constexpr int kRowHeight = 23;
constexpr int kSearchButtonSize = 25;

} // namespace

CMeetListDlg::CMeetListDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent)
{
    // The template marks the list as Custom, so this factory supplies the widget, of the type that
    // MeetingList() asks for.
    SetControlFactory(IDC_MEETINGS, [](const DialogControl&, QWidget* parentWidget) -> QWidget* {
        return new CListCtrlEx(parentWidget);
    });
}

CMeetListDlg::~CMeetListDlg()
{
    // The client is a shared instance that was given this dialog in OnInitDialog, so it must let
    // go before the window is gone.
    CWebServiceClient::GetInstance()->ReleaseNotifyWindow(this);
}

void CMeetListDlg::SetLoginUser(const AMFVariant& loginUser)
{
    m_varQuery = MakeMeetingGridQuery(loginUser);
}

CListCtrlEx* CMeetListDlg::MeetingList() const
{
    return GetControl<CListCtrlEx>(IDC_MEETINGS);
}

bool CMeetListDlg::OnInitDialog()
{
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    CListCtrlEx* list = MeetingList();
    auto* refresh = GetControl<QPushButton>(IDC_REFRESH);
    dsSetDrawItemValue(refresh, QStringLiteral("general.text"), g_VOD_RefreshList);
    auto* search = GetControl<QPushButton>(IDC_SEARCH);
    dsSkinWindow(search, 103, QStringLiteral("general.image.button"), 1);
    dsSetDrawItemValue(search, QStringLiteral("button.image"), QStringLiteral("button.Search"));

    SetUpDownloadList(*list, static_cast<int>(kColumns.size()));
    for (int column = 0; column < static_cast<int>(kColumns.size()); ++column)
        list->setColumnWidth(column, kColumns[static_cast<size_t>(column)].width);
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ApplyLanguage();

    connect(refresh, &QPushButton::clicked, this, &CMeetListDlg::OnBnClickedRefresh);
    connect(search, &QPushButton::clicked, this, &CMeetListDlg::OnBnClickedSearch);
    // Enter runs the search wherever the focus is, also in the search box.
    GetDlgItem(IDC_SEARCH_TEXT)->installEventFilter(this);
    list->installEventFilter(this);

    // Registered before the first request, so that its reply has a window to go to.
    CWebServiceClient::GetInstance()->SetNotifyWindow(this);
    OnBnClickedRefresh();
    // This size is in pixels and replaces the one from the template.
    search->resize(kSearchButtonSize, kSearchButtonSize);
    return true;
}

void CMeetListDlg::ApplyLanguage()
{
    setWindowTitle(g_MeetListDlg_Title);
    GetControl<QPushButton>(IDC_REFRESH)->setText(g_VOD_RefreshList);
    CListCtrlEx* list = MeetingList();
    QStringList titles;
    for (const Column& column : kColumns)
        titles << (column.title ? *column.title : QString());
    list->setHorizontalHeaderLabels(titles);
    // The link text is stored in each row, so rows already shown must be relabelled after a
    // language change. While the dialog opens there are no rows yet and the loop does nothing.
    for (int row = 0; row < list->rowCount(); ++row)
        dsSetEventItemValueEx(list, row, 3, QStringLiteral("downfile"), QStringLiteral("textdefault"), g_MeetListDlg_Join);
}

void CMeetListDlg::OnBnClickedRefresh()
{
    // The button stays disabled while the request is pending, so a second click cannot start
    // another; OnMessage enables it when the reply comes.
    GetDlgItem(IDC_REFRESH)->setEnabled(false);
    AMFVariant page = AMFVariant::MakeObject();
    // Page 1 with 10000 items asks for the list in one piece; no further page is requested. The
    // order of the parameters is query first, page second.
    page["PageIndex"] = 1;
    page["PageItemCount"] = 10000;
    AMFVariant param = AMFVariant::MakeArray();
    param.PushToArray(m_varQuery);
    param.PushToArray(page);
    theApp.CallWebServiceArray(0, "Meeting", "GetMeetingGrid", param);
}

bool CMeetListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_WEBSERVICE_REPLY) {
        const WebServiceReply reply = AdoptWebServiceReply(wParam, lParam);
        // Only a reply to GetMeetingGrid is used. A reply to another method, or one without a
        // request or a result, changes nothing here but still counts as handled.
        if (reply.request && reply.result && (*reply.request)["methodName"].AsString() == "GetMeetingGrid") {
            // A refused request leaves the old rows on screen; the refresh button comes back
            // either way, so the user can try again.
            if ((*reply.result)["success"].AsBool())
                FillList((*reply.result)["result"]);
            GetDlgItem(IDC_REFRESH)->setEnabled(true);
        }
        result = 0;
        return true;
    }
    // The list sends the row of the clicked link in wParam.
    if (message == WM_LISTEX_DOWNFILE) {
        OnJoinLink(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CMeetListDlg::FillList(const AMFVariant& result)
{
    MeetingList()->setRowCount(0);
    // Stored before the rows are read, and replaced as a whole, so a later search works on the
    // newest result.
    m_varGrid = result;
    const AMFVariant& rows = std::as_const(m_varGrid)["rows"];
    // Anything but an object counts as zero rows and leaves the list empty. With three members the
    // loop looks up the keys ending in 0, 1 and 2.
    const size_t count = rows == VT_Object ? rows.MemberCount() : 0;
    for (size_t n = 0; n < count; ++n) {
        // A damaged reply may name rows that are not there or not rows.
        const AMFVariant& row = rows["__index__value__" + std::to_string(n)];
        if (row == VT_Object && !row.IsArray())
            AddMeetingRow(row);
    }
    FitColumns();
}

void CMeetListDlg::AddMeetingRow(const AMFVariant& rowValue)
{
    const MeetingGridRow row = MeetingGrid::ReadRow(rowValue);
    CListCtrlEx* list = MeetingList();
    const int index = AppendDownloadListRow(*list);
    dsSetItemStyle(list, index, 3, QStringLiteral("linkstaticdown"));
    dsSetDrawItemValueEx(list, index, 0, QStringLiteral("textdefault"), row.name);
    dsSetDrawItemValueEx(list, index, 1, QStringLiteral("textdefault"), QString::number(row.meetingNumber));
    dsSetDrawItemValueEx(list, index, 2, QStringLiteral("textdefault"), QString::number(row.userCount));
    dsSetEventItemValueEx(list, index, 3, QStringLiteral("downfile"), QStringLiteral("textdefault"), g_MeetListDlg_Join);
    // The id travels unseen in the first cell, because column 1 shows the meeting number, a
    // separate field. OnJoinLink depends on this cell and this role.
    list->item(index, 0)->setData(Qt::UserRole, row.meetingId);
    list->item(index, 0)->setToolTip(row.name);
}

// Runs after the rows are in place, since it measures what the list holds at that moment.
void CMeetListDlg::FitColumns()
{
    CListCtrlEx* list = MeetingList();
    const QFontMetrics cells = list->fontMetrics();
    const QFontMetrics header = list->horizontalHeader()->fontMetrics();
    // A cell's text and its margins; a header's text and its sort room.
    auto needed = [&](int column) {
        const QTableWidgetItem* title = list->horizontalHeaderItem(column);
        // For example, a title 80 pixels wide needs 104, and a longest cell text of 100 needs 116,
        // so the column asks for 116. A column without a header item starts from 0.
        int width = title ? header.horizontalAdvance(title->text()) + 24 : 0;
        for (int row = 0; row < list->rowCount(); ++row)
            width = std::max(width, cells.horizontalAdvance(
                                        dsGetDrawItemValueEx(list, row, column, QStringLiteral("textdefault"))) + 16);
        return width;
    };
    // Three columns are measured; the width of the link column comes back as the fourth value.
    const std::array<int, 4> widths = MeetingGrid::ColumnWidths(needed(0), needed(1), needed(2));
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        list->setColumnWidth(column, widths[static_cast<size_t>(column)]);
}

void CMeetListDlg::OnJoinLink(int row)
{
    CListCtrlEx* list = MeetingList();
    // A row outside the list, or one without its first cell, is ignored and the dialog stays open.
    if (row < 0 || row >= list->rowCount() || !list->item(row, 0))
        return;
    m_nMeetingID = list->item(row, 0)->data(Qt::UserRole).toUInt();
    // A reserved id cancels the list (and with it the login) instead of
    // handing the caller a meeting nobody can enter.
    EndDialog(MeetingGrid::IsJoinable(m_nMeetingID) ? IDOK : IDCANCEL);
}

void CMeetListDlg::OnBnClickedSearch()
{
    const QString text = GetControl<QLineEdit>(IDC_SEARCH_TEXT)->text().trimmed();
    // A blank search leaves the rows as they are, also those of an earlier search; a refresh
    // brings back the full list.
    if (text.isEmpty())
        return;
    MeetingList()->setRowCount(0);
    // The search goes through the stored result and not the visible rows, so a second search is
    // not narrowed by the first.
    const AMFVariant& rows = std::as_const(m_varGrid)["rows"];
    const size_t count = rows == VT_Object ? rows.MemberCount() : 0;
    for (size_t n = 0; n < count; ++n) {
        const AMFVariant& row = rows["__index__value__" + std::to_string(n)];
        if (row == VT_Object && !row.IsArray() && MeetingGrid::Matches(MeetingGrid::ReadRow(row), text))
            AddMeetingRow(row);
    }
    FitColumns();
}

void CMeetListDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the list; Enter searches instead of pressing a button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnBnClickedSearch();
        event->accept();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

// Sees the keys of the search box and the list before they do. Returning true ends the handling of
// Enter there, so it does not travel on to keyPressEvent and run the search twice.
bool CMeetListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnBnClickedSearch();
            return true;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}
