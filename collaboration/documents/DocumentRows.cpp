/*
 * Keeps the list of open documents in a meeting and converts rows to and from AMF records. Records
 * come in through Add, which checks the file id and normalises the record before building a row.
 * The whiteboard is a row with a reserved file id that grows page by page, until DropWhiteboard
 * removes it and blocks its return. Lookups return an index, or -1 for none, and an index holds
 * only until rows are removed.
 */
#include "DocumentRows.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// atoi of the value's text, as the records read their numbers.
int ReadNumber(const AMFVariant& value)
{
    // Text that does not begin with a number gives 0, and "12abc" gives 12.
    return std::atoi(value.AsString().c_str());
}

// A whiteboard larger than this is a damaged count, not a meeting's pages.
constexpr int kMaxWhiteboardPages = 1000;

} // namespace

AMFVariant DocumentRows::WhiteboardDocument(const QString& name)
{
    AMFVariant document = AMFVariant::MakeObject();
    document["m_FileID"] = kWhiteboardFileID;
    document["m_DocName"] = name.toStdString();
    document["m_DocType"] = 1;
    document["m_FileType"] = ".baiban";
    document["m_PageCount"] = 1;
    document["m_NewFileName"] = "";
    // Makes Add mark the new whiteboard as the current document.
    document["m_FileSelect"] = true;
    document["m_curPageNum"] = 1;
    return document;
}

AMFVariant DocumentRows::DocumentToAmf(const CListItemData& row)
{
    AMFVariant document = AMFVariant::MakeObject();
    document["m_FileID"] = row.fileId;
    document["m_PageCount"] = row.pageCount;
    document["m_NewFileName"] = row.newFileName;
    document["m_DocType"] = row.docType;
    document["m_FileType"] = row.fileType;
    document["m_curPageNum"] = row.currentPage;
    document["m_DocName"] = row.documentName.toStdString();
    return document;
}

// Leaves fileId untouched when it returns false, so callers must check the result.
bool DocumentRows::ReadFileId(const AMFVariant& value, int& fileId)
{
    if (value.IsNumber()) {
        const double number = value.AsDouble();
        // Only whole numbers from 0 to the largest int pass: 3.0 gives 3, while 3.5 and -1 are
        // refused.
        if (number != static_cast<double>(static_cast<int64_t>(number)) || number < 0 || number > 0x7FFFFFFF)
            return false;
        fileId = static_cast<int>(number);
        return true;
    }
    if (value.Type() != VT_String)
        return false;
    const std::string text = value.AsString();
    const char* end = text.data() + text.size();
    int parsed = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    // The whole text must be the number: "12" passes, while "12a", " 12", "-1" and values too
    // large for an int are refused.
    if (text.empty() || error != std::errc() || stop != end || parsed < 0)
        return false;
    fileId = parsed;
    return true;
}

// Also changes the caller's record: the page is reset to 1, and mp4 and flv files get document
// type 4 whatever type came in. The comparison is case-sensitive. A refused record adds no row.
bool DocumentRows::Add(AMFVariant& document, int controlStatus)
{
    int fileId = 0;
    if (document.Type() != VT_Object || document.IsArray() || !ReadFileId(document["m_FileID"], fileId))
        return false;
    if (fileId == kWhiteboardFileID && !m_bWhiteboard)
        return false;
    document["m_curPageNum"] = 1;
    const std::string fileType = document["m_FileType"].AsString();
    if (fileType == "mp4" || fileType == "flv")
        document["m_DocType"] = 4;

    auto row = std::make_unique<CListItemData>();
    row->kind = CListItemData::kDocumentRow;
    row->fileId = fileId;
    row->docType = ReadNumber(document["m_DocType"]);
    row->pageCount = ReadNumber(document["m_PageCount"]);
    row->documentName = QString::fromStdString(document["m_DocName"].AsString());
    row->newFileName = document["m_NewFileName"].AsString();
    row->fileType = fileType;
    row->current = document["m_FileSelect"].AsBool();
    row->controlStatus = controlStatus;
    row->currentPage = 1;
    // Read before the move, after which row is null.
    const bool current = row->current;
    m_rows.push_back(std::move(row));
    // Takes the mark away from the rows that had it before.
    if (current)
        MarkCurrent(fileId, 1);
    return true;
}

// Returns the record of the whiteboard as it now stands, or a default value once the whiteboard is
// dropped. The first call creates it with one page; later calls add a page and turn to it.
AMFVariant DocumentRows::NewWhiteboardPage(const QString& whiteboardName, int controlStatus)
{
    if (!m_bWhiteboard)
        return AMFVariant();
    const int index = Find(kWhiteboardFileID);
    if (index < 0) {
        AMFVariant document = WhiteboardDocument(whiteboardName);
        Add(document, controlStatus);
        return document;
    }
    CListItemData& row = *m_rows[static_cast<size_t>(index)];
    // At the limit the count stays at 1000 and the last page is shown again.
    row.pageCount = std::min(row.pageCount + 1, kMaxWhiteboardPages);
    row.current = true;
    row.currentPage = row.pageCount;
    return DocumentToAmf(row);
}

void DocumentRows::SetWhiteboardPageCount(int count, const QString& whiteboardName, int controlStatus)
{
    if (!m_bWhiteboard)
        return;
    // Only an empty list gets a whiteboard here; a list with other documents but no whiteboard is
    // left as it is.
    if (m_rows.empty())
        NewWhiteboardPage(whiteboardName, controlStatus);
    const int index = Find(kWhiteboardFileID);
    if (index < 0)
        return;
    const int target = std::min(count, kMaxWhiteboardPages);
    // Pages are only added, never taken away: from 1 page, a count of 3 takes two calls. Capping
    // the target at the same limit as NewWhiteboardPage lets the loop end for any count.
    while (m_rows[static_cast<size_t>(index)]->pageCount < target)
        NewWhiteboardPage(whiteboardName, controlStatus);
}

void DocumentRows::DropWhiteboard()
{
    // With the flag cleared, Add and NewWhiteboardPage refuse to bring the whiteboard back.
    m_bWhiteboard = false;
    const int index = Find(kWhiteboardFileID);
    if (index >= 0)
        m_rows.erase(m_rows.begin() + index);
}

int DocumentRows::Find(int fileId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->fileId == fileId)
            return static_cast<int>(i);
    }
    return -1;
}

// An id that matches no row leaves no document current. The page is stored as given, without a
// check against the page count.
void DocumentRows::MarkCurrent(int fileId, int page)
{
    for (const auto& row : m_rows) {
        row->current = row->fileId == fileId;
        if (row->current)
            row->currentPage = page;
    }
}

int DocumentRows::Current() const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->current)
            return static_cast<int>(i);
    }
    return -1;
}

void DocumentRows::SetControlStatus(int status)
{
    for (const auto& row : m_rows)
        row->controlStatus = status;
}

// Returns the index of the row to show next, or -1 if the current document did not change, the
// list is now empty or the index was invalid. The caller has to mark that row. Removing the
// current last row of three gives 1; removing the current first row gives 0.
int DocumentRows::Remove(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    const bool wasCurrent = m_rows[static_cast<size_t>(index)]->current;
    m_rows.erase(m_rows.begin() + index);
    if (!wasCurrent || m_rows.empty())
        return -1;
    return std::min(index, Count() - 1);
}

// The list keeps ownership, so the pointer is valid only until that row is removed.
CListItemData* DocumentRows::Row(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_rows[static_cast<size_t>(index)].get();
}
