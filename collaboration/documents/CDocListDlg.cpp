#include "CDocListDlg.h"

#include "LanguageTexts.h"

#include <QListWidget>

#include <array>

namespace {

using K = DialogControlKind;

constexpr std::array kControls = {
    DialogControl{CDocListDlg::IDC_DOCUMENTS, K::ListBox, 0, 0, 180, 120},
};

const DialogTemplate kTemplate{CDocListDlg::IDD, 180, 120, "MS Shell Dlg", 9, kControls};

} // namespace

CDocListDlg::CDocListDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CDocListDlg::~CDocListDlg() = default;

bool CDocListDlg::OnInitDialog()
{
    Refill();
    return true;
}

void CDocListDlg::OnSize(int, int cx, int cy)
{
    if (QWidget* list = GetDlgItem(IDC_DOCUMENTS))
        list->setGeometry(0, 0, cx, cy);
}

QString CDocListDlg::DocumentName(const AMFVariant& document)
{
    if (document["m_FileID"].AsInt() == kWhiteboardFileID && document["m_DocType"].AsString() == "wb")
        return g_MRC_WhiteBoard;
    return QString::fromStdString(document["m_DocName"].AsString());
}

QStringList CDocListDlg::DocumentNames() const
{
    QStringList names;
    for (const AMFVariant& document : m_documents)
        names.push_back(DocumentName(document));
    return names;
}

void CDocListDlg::Refill()
{
    auto* list = GetControl<QListWidget>(IDC_DOCUMENTS);
    if (!list)
        return;
    list->clear();
    list->addItems(DocumentNames());
}

void CDocListDlg::AddDocument(const AMFVariant& document)
{
    if (document.Type() != VT_Object || document.IsArray())
        return; // a damaged list element adds no row
    AMFVariant record = document;
    record["m_curPageNum"] = 1;
    m_documents.push_back(record);
    Refill();
}

AMFVariant CDocListDlg::NewWhiteboardPage()
{
    auto whiteboard = m_documents.begin();
    for (; whiteboard != m_documents.end(); ++whiteboard) {
        if ((*whiteboard)["m_DocType"].AsString() == "wb")
            break;
    }
    if (whiteboard == m_documents.end()) {
        AMFVariant record = AMFVariant::MakeObject();
        record["m_FileID"] = kWhiteboardFileID;
        record["m_DocType"] = "wb";
        record["m_DocName"] = "";
        record["m_PageCount"] = 1;
        record["m_curPageNum"] = 1;
        m_documents.insert(m_documents.begin(), record);
        Refill();
        return record;
    }
    const int pages = (*whiteboard)["m_PageCount"].AsInt() + 1;
    (*whiteboard)["m_PageCount"] = pages;
    (*whiteboard)["m_curPageNum"] = pages;
    return *whiteboard;
}
