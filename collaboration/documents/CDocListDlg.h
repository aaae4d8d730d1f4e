#pragma once
// The document list of the meeting window (template 138): the whiteboard and
// every shared document, one owner-drawn row each, the current one marked.
// A participant holding the data control opens a row (its open image or a
// double click) or deletes an uploaded one (its delete image, after asking).
// The list never talks to the movie or the server: it raises signals that the
// window turns into whiteboard calls, bus items and server calls.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "DocumentRows.h"

#include <QString>

#include <vector>

class CMyListCtrl;

class CDocListDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 138;
    enum : int { IDC_DOCLIST = 1018, IDC_DOCLABEL = 1038 };
    static constexpr int kWhiteboardFileID = DocumentRows::kWhiteboardFileID;

    explicit CDocListDlg(QWidget* parent = nullptr);
    ~CDocListDlg() override;

    // Appends a row: page 1, and document type 4 for "mp4"/"flv", written
    // back into the record. A record whose id is not a number adds nothing.
    void AddDocument(AMFVariant& document);
    void AddDocument(const AMFVariant& document);
    // One more whiteboard page, current (the whiteboard made when missing);
    // returns its record.
    AMFVariant NewWhiteboardPage();
    // Makes the whiteboard document when the list is empty, then adds
    // whiteboard pages until it has `count`.
    void SetWhiteboardPageCount(int count);
    // The meeting has no whiteboard: no row for it, now or later.
    void DropWhiteboard();
    // Marks that document and page current; unless silent raises the
    // page-selected signal (record, false). Nothing for an unknown id.
    void ShowPage(int fileId, int page, bool silent);
    // Raises the page-selected signal (record, false) for the current row.
    void ReselectCurrent();
    // Deletes the first row with that id; no signal.
    void RemoveDocument(int fileId);
    // Every document row stores the local participant's control status; the
    // open and delete images and the clicks follow it.
    void SetControlStatus(int status);
    void ApplyLanguage() override;

    // The current row's record (null when none is current).
    AMFVariant CurrentDocument() const;
    // The rows' records, in row order.
    std::vector<AMFVariant> Documents() const;
    // The names shown, in row order.
    QStringList DocumentNames() const;
    static AMFVariant DocumentToAmf(const CListItemData& row) { return DocumentRows::DocumentToAmf(row); }

    // What a click at `point` (list viewport coordinates) does; the double
    // click opens. Both act only while the control status is 1; without it
    // the double click on a row says that the control right is needed.
    void ClickRow(int row, const QPoint& point);
    void DoubleClickRow(int row);

    CMyListCtrl* List() const;
    static QString LayoutText();

    // Page selected (document record, true when the local user opened it).
    CSignal2<AMFVariant, bool> m_sigDocumentSelected;
    // The shown document's name changed (the whiteboard row after a language switch).
    CSignal1<QString> m_sigDocumentName;
    // The local user deleted a document (id, page count): the window removes
    // it on the web service and tells the server's whiteboard.
    CSignal2<int, int> m_sigDocumentDeleted;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Keeps where the list was pressed: the click acts on that point.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenRow(int row);
    void DeleteRow(int row);
    // The list's rows again from the records.
    void Refill();
    void Repaint();

    DocumentRows m_rows;
    int m_nControlStatus = 0;
    QPoint m_lastPress;
    CEvaLayout m_Layout;
    CEva m_Eva;
};
