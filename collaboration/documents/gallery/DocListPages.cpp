// Gallery pages of the document list: the whiteboard and three uploads, once
// for the holder of the data control (open and delete images) and once for
// a participant without it.
#include "CDocListDlg.h"
#include "GalleryRegistry.h"

#include <QCoreApplication>

namespace {

void AddUpload(CDocListDlg& list, int id, const QString& name, const char* type, int pages, bool select)
{
    AMFVariant document = AMFVariant::MakeObject();
    document["m_FileID"] = id;
    document["m_DocName"] = name.toStdString();
    document["m_FileType"] = type;
    document["m_DocType"] = 2;
    document["m_PageCount"] = pages;
    document["m_NewFileName"] = "converted";
    document["m_FileSelect"] = select;
    list.AddDocument(document);
}

} // namespace

GALLERY_PAGE("document-list")
{
    for (int status : {1, 0}) {
        CDocListDlg list;
        list.Create(nullptr, false);
        list.resize(220, 200);
        list.SetControlStatus(status);
        list.NewWhiteboardPage();
        AddUpload(list, 11, context.Text(QStringLiteral("Quarterly report"), QStringLiteral("季度报告")), "pdf", 12, true);
        AddUpload(list, 12, context.Text(QStringLiteral("Welcome slides"), QStringLiteral("欢迎幻灯片")), ".pptx", 8, false);
        AddUpload(list, 13, context.Text(QStringLiteral("Product video"), QStringLiteral("产品视频")), "mp4", 1, false);
        QCoreApplication::processEvents();
        context.Shot(status == 1 ? QStringLiteral("control") : QStringLiteral("following"), list);
    }
}
