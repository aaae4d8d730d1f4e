#pragma once
// The rows of the document list without the list: the records, which one is
// current, the whiteboard's pages, and which row to open after a delete. The
// dialog mirrors these rows into its owner-drawn list.

#include "AMFVariant.h"
#include "CListItemData.h"

#include <QString>

#include <memory>
#include <vector>

class DocumentRows
{
public:
    // The whiteboard's own document id.
    static constexpr int kWhiteboardFileID = 0;

    // The whiteboard document as the list makes it for itself, named `name`.
    static AMFVariant WhiteboardDocument(const QString& name);
    // The document record of a row (no "m_FileSelect").
    static AMFVariant DocumentToAmf(const CListItemData& row);
    // A whole integer, as a number or as its text; anything else is no id.
    static bool ReadFileId(const AMFVariant& value, int& fileId);

    // Appends a row for the record, after setting its page to 1 and, for
    // "mp4" and "flv" exactly, its document type to 4. A record that is not
    // an object, or whose id is not a number, is refused (false): read as 0
    // it would pass for the whiteboard.
    bool Add(AMFVariant& document, int controlStatus);
    // One more whiteboard page, current; the whiteboard made when missing.
    // Without a whiteboard (DropWhiteboard) nothing: a null record.
    AMFVariant NewWhiteboardPage(const QString& whiteboardName, int controlStatus);
    // Whiteboard pages up to count (bounded), the whiteboard made first when
    // the list is empty; a list without a whiteboard row is left alone.
    void SetWhiteboardPageCount(int count, const QString& whiteboardName, int controlStatus);
    // The meeting has no whiteboard: its row goes, and no later page makes it
    // again (a row that opens nothing).
    void DropWhiteboard();
    bool HasWhiteboard() const { return m_bWhiteboard; }

    // The first row with that id; -1 when none.
    int Find(int fileId) const;
    // That id current at that page; every other row not current.
    void MarkCurrent(int fileId, int page);
    // The first current row; -1 when none.
    int Current() const;
    void SetControlStatus(int status);

    // Removes the row; the index of the row to open in its place when it was
    // current (the one now at its index, or the new last), else -1.
    int Remove(int index);

    int Count() const { return static_cast<int>(m_rows.size()); }
    CListItemData* Row(int index) const;

private:
    std::vector<std::unique_ptr<CListItemData>> m_rows;
    bool m_bWhiteboard = true;
};
