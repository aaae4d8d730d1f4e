#include "CDocListDlg.h"

#include "LanguageTexts.h"

#include <QListWidget>

#include <algorithm>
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

void CDocListDlg::RemoveDocument(unsigned fileId)
{
    if (fileId == static_cast<unsigned>(kWhiteboardFileID))
        return;
    for (size_t i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]["m_FileID"].AsUInt() != fileId)
            continue;
        m_documents.erase(m_documents.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_nCurrent == static_cast<int>(i))
            m_nCurrent = -1;
        else if (m_nCurrent > static_cast<int>(i))
            --m_nCurrent;
        Refill();
        return;
    }
}

AMFVariant* CDocListDlg::FindWhiteboard()
{
    for (AMFVariant& document : m_documents) {
        if (document["m_DocType"].AsString() == "wb")
            return &document;
    }
    return nullptr;
}

AMFVariant CDocListDlg::NewWhiteboardPage()
{
    AMFVariant* whiteboard = FindWhiteboard();
    if (!whiteboard) {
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

void CDocListDlg::SetWhiteboardPageCount(int count)
{
    if (m_documents.empty())
        NewWhiteboardPage();
    AMFVariant* whiteboard = FindWhiteboard();
    if (!whiteboard)
        return;
    // Bounded by what a whiteboard can hold, whatever the server says.
    constexpr int kMaxPages = 1000;
    const int target = std::min(count, kMaxPages);
    while ((*whiteboard)["m_PageCount"].AsInt() < target)
        (*whiteboard)["m_PageCount"] = (*whiteboard)["m_PageCount"].AsInt() + 1;
}

void CDocListDlg::ShowPage(int fileId, int page, bool silent)
{
    for (size_t i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]["m_FileID"].AsInt() != fileId)
            continue;
        m_nCurrent = static_cast<int>(i);
        m_documents[i]["m_curPageNum"] = page;
        if (auto* list = GetControl<QListWidget>(IDC_DOCUMENTS))
            list->setCurrentRow(m_nCurrent);
        if (!silent)
            m_sigDocumentSelected.Emit(m_documents[i], false);
        return;
    }
}

void CDocListDlg::ReselectCurrent()
{
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_documents.size()))
        m_sigDocumentSelected.Emit(m_documents[static_cast<size_t>(m_nCurrent)], false);
}

AMFVariant CDocListDlg::CurrentDocument() const
{
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_documents.size()))
        return m_documents[static_cast<size_t>(m_nCurrent)];
    return AMFVariant();
}
