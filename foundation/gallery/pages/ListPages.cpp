// Gallery pages of the skinned lists: check cells and links, participant and
// document rows.
#include "CListCtrlEx.h"
#include "CMyListCtrl.h"
#include "GalleryRegistry.h"
#include "SkinKit.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>

GALLERY_PAGE("list-rights")
{
    CListCtrlEx list;
    list.resize(420, 130);
    list.setColumnCount(4);
    const QStringList headers = context.IsChinese()
                                    ? QStringList{QStringLiteral("权限"), QStringLiteral("主讲"), QStringLiteral("嘉宾"),
                                                  QStringLiteral("旁听")}
                                    : QStringList{QStringLiteral("Right"), QStringLiteral("Speaker"),
                                                  QStringLiteral("Guest"), QStringLiteral("Audit")};
    list.setHorizontalHeaderLabels(headers);
    list.setRowCount(3);
    const QStringList rights = context.IsChinese()
                                   ? QStringList{QStringLiteral("上传文档"), QStringLiteral("文字聊天"),
                                                 QStringLiteral("操作白板")}
                                   : QStringList{QStringLiteral("Upload documents"), QStringLiteral("Text chat"),
                                                 QStringLiteral("Use the whiteboard")};
    for (int r = 0; r < 3; ++r) {
        // The table takes ownership of the items, so the page never deletes them.
        list.setItem(r, 0, new QTableWidgetItem(rights[r]));
        for (int c = 1; c < 4; ++c)
            list.setItem(r, c, new QTableWidgetItem);
        list.setRowHeight(r, 24);
    }
    list.setColumnWidth(0, 150);
    list.SetCheckColumns(4, 0, true);
    for (int r = 0; r < 3; ++r) {
        // Gives a chequered pattern, so both states show in each row and column: row 0 gets 1, 0,
        // 1, row 1 gets 0, 1, 0 and row 2 gets 1, 0, 1.
        for (int c = 1; c < 4; ++c)
            list.SetCellCheck(r, c, (r + c) % 2);
    }
    // This cell was just set to (2 + 3) % 2 = 1, so the picture shows a disabled cell that is
    // checked. The unchecked cell beside it stays enabled for comparison.
    list.SetCellEnabled(2, 3, 0);
    list.show();
    context.Shot(QStringLiteral("checks"), list);
}

GALLERY_PAGE("list-files")
{
    CListCtrlEx list;
    list.resize(420, 100);
    list.setColumnCount(3);
    list.setHorizontalHeaderLabels(context.IsChinese()
                                       ? QStringList{QStringLiteral("文件"), QStringLiteral("大小"), QStringLiteral("")}
                                       : QStringList{QStringLiteral("File"), QStringLiteral("Size"), QString()});
    list.setRowCount(2);
    const char* files[] = {"agenda.pdf", "budget.xlsx"};
    for (int r = 0; r < 2; ++r) {
        list.setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(files[r])));
        // Gives 120 KB for the first row and 240 KB for the second.
        list.setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1 KB").arg(120 * (r + 1))));
        list.setItem(r, 2, new QTableWidgetItem);
        // The third column has an empty header and holds only the link. Its item is created on the
        // line before, so the cell exists when the link values are set.
        dsSetEventItemValueEx(&list, r, 2, QStringLiteral("downfile"), QStringLiteral("textdefault"),
                              context.Text(QStringLiteral("Download"), QStringLiteral("下载")));
    }
    list.show();
    context.Shot(QStringLiteral("links"), list);
}

GALLERY_PAGE("list-participants")
{
    CMyListCtrl list;
    list.resize(260, 200);
    list.InitStyle();
    // Matches the user id of the "Bo (me)" row below, and of the camera row after it. Change the
    // ids together.
    list.SetLocalUserId(2);
    // Owns the records, while the list is handed plain pointers. When the vector grows it moves
    // the unique_ptrs, not the records, so pointers given out earlier stay valid. A vector of
    // plain records would break them.
    std::vector<std::unique_ptr<CListItemData>> rows;
    // Appends one row at the end of the list and returns its record, so the caller can fill in the
    // status fields that only some rows need. Those are set after insertion but before the list is
    // shown, so the first picture has them.
    auto add = [&](int kind, unsigned id, int camera, int role, const QString& name) {
        auto data = std::make_unique<CListItemData>();
        data->kind = kind;
        data->userId = id;
        data->cameraIndex = camera;
        data->userType = role;
        data->name = name;
        rows.push_back(std::move(data));
        list.InsertRow(list.rowCount(), rows.back().get());
        return rows.back().get();
    };
    add(CListItemData::kBandRow, 0, 0, 0, context.Text(QStringLiteral("Presenters"), QStringLiteral("主讲人")));
    CListItemData* chair = add(1, 1, 0, 1, context.Text(QStringLiteral("Ann"), QStringLiteral("安")));
    chair->videoStatus = 2;
    chair->audioStatus = 1;
    chair->controlStatus = 1;
    CListItemData* me = add(1, 2, 0, 0, context.Text(QStringLiteral("Bo (me)"), QStringLiteral("博（我）")));
    me->videoStatus = 1;
    me->audioStatus = 2;
    me->feedback = QStringLiteral("(1)");
    // A second row for user 2, told apart from the first by camera index 1: one participant with
    // two cameras.
    add(1, 2, 1, 0, context.Text(QStringLiteral("USB camera"), QStringLiteral("USB 摄像头")))->videoStatus = 1;
    add(1, 3, 0, 0, context.Text(QStringLiteral("Phone guest"), QStringLiteral("电话用户")))->terminalKind = 3;
    add(1, 4, 0, 2, context.Text(QStringLiteral("Auditor"), QStringLiteral("旁听者")));
    list.show();
    context.Shot(QStringLiteral("rows"), list);
    // Rows count from 0 with the band row first, so row 4 is "Phone guest". The selection below
    // goes to row 5, "Auditor", so that the hover and selected looks appear on different rows.
    QMouseEvent move(QEvent::MouseMove, QPointF(list.RowRect(4).center()), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // In a scroll area mouse events arrive at the viewport, and the row rectangle is used in its
    // coordinates. Only the local position is filled in; the global one is left at zero.
    QApplication::sendEvent(list.viewport(), &move);
    list.selectRow(5);
    context.Shot(QStringLiteral("hover-and-selected"), list);
}

GALLERY_PAGE("list-documents")
{
    CMyListCtrl list;
    list.resize(260, 140);
    list.InitStyle();
    std::vector<std::unique_ptr<CListItemData>> rows;
    struct Doc {
        int id;
        const char* type;
        const char* name;
    };
    // The types are deliberately uneven: with and without a leading dot, and once in capitals.
    // Keep that mix, as it shows how the rows cope with each spelling. Id 0 marks the whiteboard,
    // whose name follows the language; the others are file names and stay as they are.
    const Doc docs[] = {{0, ".baiban", "Whiteboard"}, {11, "pdf", "Agenda.pdf"}, {12, ".pptx", "Roadmap.pptx"},
                        {13, "mp4", "Demo.mp4"}, {14, "PDF", "Upper case.PDF"}};
    for (const Doc& doc : docs) {
        auto data = std::make_unique<CListItemData>();
        data->kind = CListItemData::kDocumentRow;
        data->fileId = doc.id;
        data->fileType = doc.type;
        data->documentName = doc.id == 0 ? context.Text(QStringLiteral("Whiteboard"), QStringLiteral("白板"))
                                         : QString::fromLatin1(doc.name);
        rows.push_back(std::move(data));
        list.InsertRow(list.rowCount(), rows.back().get());
    }
    list.show();
    context.Shot(QStringLiteral("viewer"), list);
    // The second picture reuses the same rows, so only the kind state and the marked item differ
    // from the first. The 12 is the id of "Roadmap.pptx", not a row number.
    list.SetKindState(1);
    list.MarkCurrentItem(12, 3);
    context.Shot(QStringLiteral("presenter"), list);
}
