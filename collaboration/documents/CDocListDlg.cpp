/*
 * Shows the meeting's documents as rows of a list and turns clicks on them into signals for the
 * owner. The records live in m_rows and the table holds raw pointers to them, so a change in the
 * number of records is followed by Refill, while a change inside a record needs only Repaint.
 * Calls from outside, such as ShowPage, signal a selection with false; a choice by the local user
 * goes through OpenRow and signals true. Clicks change something only while the control status is
 * 1.
 */
#include "CDocListDlg.h"

#include "CMyListCtrl.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "SkinKit.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>

#include <array>

namespace {

using K = DialogControlKind;

// These places only hold until OnSize lays both controls out again. The list is a Custom control,
// made by the factory that the constructor sets.
constexpr std::array kControls = {
    DialogControl{CDocListDlg::IDC_DOCLABEL, K::Static, 2, 2, 176, 10},
    DialogControl{CDocListDlg::IDC_DOCLIST, K::Custom, 2, 14, 176, 104},
};

const DialogTemplate kTemplate{CDocListDlg::IDD, 180, 120, "MS Shell Dlg", 9, kControls};

// Open and delete act only for the holder of the data control.
constexpr int kHoldsControl = 1;

} // namespace

CDocListDlg::CDocListDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    SetControlFactory(IDC_DOCLIST, [](const DialogControl&, QWidget* owner) -> QWidget* { return new CMyListCtrl(owner); });
}

// m_rows is destroyed after this body but before the base class, and the child widgets go only
// with the base, so the list would otherwise outlive its records.
CDocListDlg::~CDocListDlg()
{
    // The list holds raw pointers to the records: let go of them first.
    if (CMyListCtrl* list = List())
        list->setRowCount(0);
}

// Null until the control has been made, so callers check it; records can be added before then.
CMyListCtrl* CDocListDlg::List() const
{
    return GetControl<CMyListCtrl>(IDC_DOCLIST);
}

bool CDocListDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("specialchilddialog"), 1);
    CMyListCtrl* list = List();
    if (list)
        dsSetSelfPaint(list, true);
    // The header item does not exist yet, so this sets the label but no header text. The header
    // gets its text below, when its item is made.
    ApplyLanguage();
    if (list) {
        list->InitStyle();
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(12);
        list->setFont(font);
        QFont headerFont(QStringLiteral("Arial"));
        headerFont.setPointSizeF(11.5);
        list->SetHeaderFont(headerFont);
        list->setHorizontalHeaderItem(0, new QTableWidgetItem(g_DOCLISTDLG_Nickname));
        list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        list->setColumnWidth(0, 82);
        list->SetNotifyWindow(this);
        // Mouse presses go to the table's viewport, and cellClicked carries only row and column.
        // The filter therefore keeps the point that ClickRow compares with the button areas.
        list->viewport()->installEventFilter(this);
        connect(list, &QTableWidget::cellClicked, this, [this](int row, int) { ClickRow(row, m_lastPress); });
        connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DoubleClickRow(row); });
    }
    // Records added before the list existed are in m_rows only; this brings them into the table.
    Refill();
    OnSize(0, width(), height());
    return true;
}

// Only notes the point and passes the event on, so that the table still handles the press itself.
bool CDocListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && List() && watched == List()->viewport())
        m_lastPress = static_cast<QMouseEvent*>(event)->position().toPoint();
    return CDialogBase::eventFilter(watched, event);
}

QString CDocListDlg::LayoutText()
{
    return QStringLiteral("EvaLayout, 4, 4, 2, 2\n zzz,X\n 18,DocLabel,\n X,DocList,");
}

void CDocListDlg::OnSize(int, int cx, int cy)
{
    if (!List())
        return;
    // Both objects keep what they were given, so they are emptied before each layout; otherwise
    // widgets and rows would pile up with each resize. The names added here must match those in
    // LayoutText.
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("DocList", List());
    m_Layout.AddWidget("DocLabel", GetDlgItem(IDC_DOCLABEL));
    for (const QString& row : LayoutText().split(QLatin1Char('\n')))
        m_Eva.AddRow(row.toStdString());
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(cx, cy);
    update();
}

void CDocListDlg::ApplyLanguage()
{
    if (auto* label = GetControl<QLabel>(IDC_DOCLABEL))
        label->setText(g_DTM_label_DocTree);
    if (CMyListCtrl* list = List(); list && list->horizontalHeaderItem(0))
        list->horizontalHeaderItem(0)->setText(g_DOCLISTDLG_Nickname);
    // The whiteboard is looked for in row 0 only. Its name is stored in the record, so a language
    // switch has to rewrite it there, and the name signal follows only if that row is current.
    CListItemData* first = m_rows.Row(0);
    if (!first || first->fileId != kWhiteboardFileID)
        return;
    first->documentName = g_MRC_WhiteBoard;
    Refill();
    if (first->current)
        m_sigDocumentName.Emit(first->documentName);
}

// Table row i always shows record i, which is what lets ClickRow and OpenRow use the table's row
// number as an index into m_rows.
void CDocListDlg::Refill()
{
    CMyListCtrl* list = List();
    if (!list)
        return;
    list->setRowCount(0);
    for (int i = 0; i < m_rows.Count(); ++i)
        list->InsertRow(i, m_rows.Row(i));
}

void CDocListDlg::Repaint()
{
    if (CMyListCtrl* list = List())
        list->viewport()->update();
}

void CDocListDlg::AddDocument(AMFVariant& document)
{
    if (!m_rows.Add(document, m_nControlStatus))
        return;
    Refill();
}

// Adding writes back into the record it is given, so a caller with a const record has a copy
// changed instead.
void CDocListDlg::AddDocument(const AMFVariant& document)
{
    AMFVariant copy = document;
    AddDocument(copy);
}

AMFVariant CDocListDlg::NewWhiteboardPage()
{
    const int rows = m_rows.Count();
    AMFVariant document = m_rows.NewWhiteboardPage(g_MRC_WhiteBoard, m_nControlStatus);
    // The call may create the whiteboard row or just add a page to it. Only a new row makes the
    // table's rows out of date; a new page needs no more than a repaint.
    if (m_rows.Count() != rows)
        Refill();
    else
        Repaint();
    return document;
}

void CDocListDlg::SetWhiteboardPageCount(int count)
{
    const int rows = m_rows.Count();
    m_rows.SetWhiteboardPageCount(count, g_MRC_WhiteBoard, m_nControlStatus);
    if (m_rows.Count() != rows)
        Refill();
    else
        Repaint();
}

void CDocListDlg::DropWhiteboard()
{
    const int rows = m_rows.Count();
    m_rows.DropWhiteboard();
    if (m_rows.Count() != rows)
        Refill();
}

void CDocListDlg::ShowPage(int fileId, int page, bool silent)
{
    const int row = m_rows.Find(fileId);
    if (row < 0)
        return;
    // The page is marked before the signal goes out, so the record sent already carries it.
    m_rows.MarkCurrent(fileId, page);
    Repaint();
    if (!silent)
        m_sigDocumentSelected.Emit(DocumentToAmf(*m_rows.Row(row)), false);
}

void CDocListDlg::ReselectCurrent()
{
    if (const CListItemData* row = m_rows.Row(m_rows.Current()))
        m_sigDocumentSelected.Emit(DocumentToAmf(*row), false);
}

// Ignores the row that Remove proposes to open next, unlike DeleteRow, so no other document opens
// in its place.
void CDocListDlg::RemoveDocument(int fileId)
{
    const int row = m_rows.Find(fileId);
    if (row < 0)
        return;
    m_rows.Remove(row);
    Refill();
}

void CDocListDlg::SetControlStatus(int status)
{
    // The status is kept as well as passed to the present rows, because records added later take
    // it from here.
    m_nControlStatus = status;
    m_rows.SetControlStatus(status);
    Repaint();
}

AMFVariant CDocListDlg::CurrentDocument() const
{
    if (const CListItemData* row = m_rows.Row(m_rows.Current()))
        return DocumentToAmf(*row);
    return AMFVariant();
}

std::vector<AMFVariant> CDocListDlg::Documents() const
{
    std::vector<AMFVariant> documents;
    for (int i = 0; i < m_rows.Count(); ++i)
        documents.push_back(DocumentToAmf(*m_rows.Row(i)));
    return documents;
}

QStringList CDocListDlg::DocumentNames() const
{
    QStringList names;
    for (int i = 0; i < m_rows.Count(); ++i)
        names.push_back(m_rows.Row(i)->documentName);
    return names;
}

void CDocListDlg::ClickRow(int row, const QPoint& point)
{
    CMyListCtrl* list = List();
    if (m_nControlStatus != kHoldsControl || !list || !m_rows.Row(row))
        return;
    // The button areas are worked out from the row's rectangle, in the same viewport coordinates
    // as `point`. The open button is tested first and ends the call.
    const QRect item = list->RowRect(row);
    QRect open;
    list->GetOpenButtonRect(item, open);
    if (open.contains(point)) {
        OpenRow(row);
        return;
    }
    QRect remove;
    list->GetDeleteButtonRect(item, remove);
    // Row 0 is never deleted from here, whatever it holds.
    if (row == 0 || !remove.contains(point))
        return;
    if (MessageBox(nullptr, g_MRC_AlertMessage, g_MRC_AlertTitle, MB_YESNO) == IDYES)
        DeleteRow(row);
}

void CDocListDlg::DoubleClickRow(int row)
{
    if (!m_rows.Row(row))
        return;
    if (m_nControlStatus == kHoldsControl) {
        OpenRow(row);
        return;
    }
    // Without the control right the double click would do nothing at all:
    // say what it needs.
    MessageBox(this, g_strDocNeedsControl, QString(), MB_OK);
}

void CDocListDlg::OpenRow(int row)
{
    CListItemData* data = m_rows.Row(row);
    if (!data)
        return;
    // Passes the record's own current page, so a document opens at the page where it was left.
    m_rows.MarkCurrent(data->fileId, data->currentPage);
    Repaint();
    m_sigDocumentSelected.Emit(DocumentToAmf(*data), true);
}

void CDocListDlg::DeleteRow(int row)
{
    const CListItemData* data = m_rows.Row(row);
    if (!data)
        return;
    // The signal has to come before Remove, since `data` points into the record that Remove takes
    // away.
    m_sigDocumentDeleted.Emit(data->fileId, data->pageCount);
    const int reopen = m_rows.Remove(row);
    // The table lets go of the removed record before anything else is opened. `reopen` is an index
    // into the rows as they are after the removal, and a negative one means that nothing is to be
    // opened.
    Refill();
    if (reopen >= 0)
        OpenRow(reopen);
}
