#pragma once
// The document list of the meeting window (template 138). This first form
// keeps the document records with their names and the whiteboard document;
// the rows' buttons, page selection and removal come with the document list
// itself.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"

#include <QString>

#include <vector>

class QListWidget;

class CDocListDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 138;
    enum : int { IDC_DOCUMENTS = 1210 };
    // The whiteboard's own document: id 0, type "wb".
    static constexpr int kWhiteboardFileID = 0;

    explicit CDocListDlg(QWidget* parent = nullptr);
    ~CDocListDlg() override;

    // Adds a row for the document with page 1 current.
    void AddDocument(const AMFVariant& document);
    // Adds one page to the whiteboard document (made with one page when
    // missing) and returns its record with the new page current.
    AMFVariant NewWhiteboardPage();

    // Makes the whiteboard document when the list is empty, then adds
    // whiteboard pages until it has `count`.
    void SetWhiteboardPageCount(int count);
    // Marks that document and page current; unless silent raises the
    // page-selected signal (record, false). Nothing for an unknown id.
    void ShowPage(int fileId, int page, bool silent);
    // Raises the page-selected signal for the current row again.
    void ReselectCurrent();
    // Every document row stores the local participant's control status.
    void SetControlStatus(int status) { m_nControlStatus = status; }
    int ControlStatus() const { return m_nControlStatus; }
    // The current row's record (null before a page was shown).
    AMFVariant CurrentDocument() const;

    const std::vector<AMFVariant>& Documents() const { return m_documents; }
    // The names shown, in row order.
    QStringList DocumentNames() const;

    // Removes the row of that document (never the whiteboard's); the current
    // row stays on its document, or none when that was the one removed.
    void RemoveDocument(unsigned fileId);

    // Page selected (document record, true when the user chose the row).
    CSignal2<AMFVariant, bool> m_sigDocumentSelected;
    // Name of the selected document.
    CSignal1<QString> m_sigDocumentName;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    static QString DocumentName(const AMFVariant& document);
    void Refill();

    AMFVariant* FindWhiteboard();

    std::vector<AMFVariant> m_documents;
    int m_nCurrent = -1;
    int m_nControlStatus = 0;
};
