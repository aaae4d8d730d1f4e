/*
 * Paints one list row from its record, choosing a band, a participant or a document by the
 * record's kind. PaintRow is the way in; it passes participants and documents to their own
 * painters, which lay the background first, then the icon at the left, the text and the lines, and
 * last the status images or buttons near the right edge. Positions come from the item rectangle
 * and nothing is kept between calls. The icon lookups and button rectangles are separate
 * functions, so other code can get the same answers without painting.
 */
#include "ListRowPainter.h"

#include "Colorref.h"
#include "SkinKit.h"

#include <QPainter>

#include <array>
#include <string_view>

namespace {

// The source is 18 wide, like the three status slots in PaintParticipant: 64 - 46, 46 - 28 and 28
// - 10 are each 18.
constexpr QRect kIconSource(0, 0, 18, 20);
constexpr QRect kDocumentIconSource(0, 0, 16, 16);
constexpr QRect kButtonSource(0, 0, 15, 16);
constexpr COLORREF kBandFill = RGB(199, 220, 250);
constexpr COLORREF kBandLine = RGB(157, 196, 249);

struct FileTypeIcon {
    std::string_view fileType;
    const char* image;
};

// DocumentIcon compares whole strings, so the spelling with a dot and the one without need
// separate entries; "baiban" without its dot finds nothing. The array size is part of the type and
// must be raised along with a new entry, or the table no longer compiles.
constexpr std::array<FileTypeIcon, 31> kFileTypeIcons = {{
    {".baiban", "doclist.iconwb"},
    {"pdf", "doclist.iconpdf"}, {".pdf", "doclist.iconpdf"},
    {"ppt", "doclist.iconppt"}, {".ppt", "doclist.iconppt"}, {".pptx", "doclist.iconppt"}, {"pptx", "doclist.iconppt"},
    {"txt", "doclist.icontxt"}, {".txt", "doclist.icontxt"},
    {"doc", "doclist.iconword"}, {"docx", "doclist.iconword"}, {".doc", "doclist.iconword"},
    {".docx", "doclist.iconword"},
    {"xlsx", "doclist.iconexcel"}, {"xls", "doclist.iconexcel"}, {".xlsx", "doclist.iconexcel"},
    {".xls", "doclist.iconexcel"}, {".xlsb", "doclist.iconexcel"}, {"xlsb", "doclist.iconexcel"},
    {"jpg", "doclist.iconjpg"}, {"gif", "doclist.iconjpg"}, {"png", "doclist.iconjpg"}, {"bmp", "doclist.iconjpg"},
    {".jpg", "doclist.iconjpg"}, {".gif", "doclist.iconjpg"}, {".png", "doclist.iconjpg"}, {".bmp", "doclist.iconjpg"},
    {"mp4", "doclist.iconmp4"}, {"flv", "doclist.iconmp4"}, {".mp4", "doclist.iconmp4"}, {".flv", "doclist.iconmp4"},
}};

QColor Skin(const char* name) { return ColorrefToQColor(dsGetColor(QString::fromLatin1(name))); }

void Image(QPainter& painter, const char* name, const QRect& destination, const QRect& source)
{
    dsDrawImage(QString::fromLatin1(name), &painter, &destination, &source);
}

// Rectangles given by their four edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// QRect::right() and bottom() name the last pixel inside, one less than the exclusive edges used
// here. For QRect(0, 0, 200, 24), Right gives 200 where right() gives 199.
int Right(const QRect& r) { return r.left() + r.width(); }
int Bottom(const QRect& r) { return r.top() + r.height(); }

} // namespace

QString ListRowPainter::DocumentIcon(const std::string& fileType)
{
    // A linear scan that stops at the first match; a type that matches no entry falls through to a
    // null string, which PaintDocument takes as "draw no icon".
    for (const FileTypeIcon& entry : kFileTypeIcons) {
        if (entry.fileType == fileType)
            return QString::fromLatin1(entry.image);
    }
    return {};
}

QString ListRowPainter::RoleIcon(const CListItemData& data, const QRect& item, QRect* destination)
{
    *destination = Edges(item.left(), item.top(), 18, Bottom(item));
    // The order of the tests under type 0 decides the icon. terminalKind 3 comes before
    // controlStatus, so a record with 3 and 2 gets the telephone image and not the applicant's;
    // controlStatus in turn comes before terminalKind 0.
    switch (data.userType) {
    case 1:
        return QStringLiteral("userlist.chairman");
    case 0:
        if (data.terminalKind == 3)
            return QStringLiteral("userlist.TelphoneUser");
        if (data.controlStatus == 2)
            return QStringLiteral("userlist.ApplyMainSpeaker");
        if (data.controlStatus == 1)
            return QStringLiteral("userlist.MainSpeaker");
        if (data.terminalKind == 0)
            return QStringLiteral("userlist.user");
        *destination = Edges(item.left() + 1, item.top() + 1, 17, Bottom(item));
        // Reached by each terminalKind other than 0 and 3 when controlStatus is neither 1 nor 2,
        // so a value such as 5 also ends here.
        return QStringLiteral("userlist.MobileUser");
    case 2:
        return QStringLiteral("userlist.sideuser");
    default:
        return {};
    }
}

// The button is 15 wide, as its source is, and ends 5 pixels before the delete button begins. In a
// row from 0 to 200 that is 24 high, open covers x 160 to 175 and delete 180 to 195, both 21 high.
QRect ListRowPainter::OpenButtonRect(const QRect& item)
{
    return Edges(Right(item) - 40, item.top(), Right(item) - 25, Bottom(item) - 3);
}

QRect ListRowPainter::DeleteButtonRect(const QRect& item)
{
    return Edges(Right(item) - 20, item.top(), Right(item) - 5, Bottom(item) - 3);
}

void ListRowPainter::PaintBackground(QPainter& painter, const QRect& item, bool highlighted,
                                     const ListRowContext& context)
{
    // Highlighting beats hover and selection, so a selected row with open video keeps the video
    // colour and is told apart by the frame and bar drawn below.
    const char* color = "userlist_closevideo_bg";
    if (highlighted)
        color = "useritem_openvideo_bg";
    else if (context.hover || context.selected)
        color = "userlist_Over_bg";
    painter.fillRect(item, Skin(color));
    // A selected row must look selected: a frame in the accent colour marks it
    // over whatever background its state gives it.
    if (context.selected) {
        painter.save();
        painter.setPen(QPen(Skin("accent"), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
        // height; shrinking by 1 keeps it inside the row.
        painter.drawRect(item.adjusted(0, 0, -1, -1));
        painter.fillRect(Edges(item.left(), item.top(), item.left() + 3, Bottom(item)), Skin("accent"));
        painter.restore();
    }
}

void ListRowPainter::PaintLines(QPainter& painter, const QRect& item)
{
    const QColor line = Skin("userlist_line_color");
    painter.fillRect(QRect(item.left(), item.top(), item.width(), 1), line);
    // Bottom is exclusive, hence the - 1: in a row with top 0 and height 24 the lower line lies at
    // y 23, still inside the item.
    painter.fillRect(QRect(item.left(), Bottom(item) - 1, item.width(), 1), line);
}

void ListRowPainter::PaintText(QPainter& painter, const QRect& item, const QString& text, const char* font)
{
    // Leaves 20 pixels for the icon and 80 for the images at the right, the leftmost of which
    // starts 64 from the edge. A row 200 wide gives text from 20 to 120.
    QRect area = Edges(item.left() + 20, item.top(), Right(item) - 80, Bottom(item));
    painter.save();
    // The font must be set before fontMetrics() is read below, or the text would be shortened by
    // the widths of another font.
    painter.setFont(dsGetFont(QString::fromLatin1(font)));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
    painter.restore();
}

void ListRowPainter::PaintParticipant(QPainter& painter, const QRect& item, const CListItemData& data,
                                      const ListRowContext& context)
{
    PaintBackground(painter, item, data.videoStatus == 2, context);
    // Camera index 0 marks the participant's main row. Rows for further cameras show the name and
    // the camera image, but no role, data or audio image.
    const bool mainRow = data.cameraIndex == 0;
    if (mainRow) {
        QRect destination;
        QString role = RoleIcon(data, item, &destination);
        if (!role.isEmpty())
            dsDrawImage(role, &painter, &destination, &kIconSource);
    }
    PaintText(painter, item, data.name + data.feedback,
              data.userId == context.localUserId ? "default_bold" : "default");
    PaintLines(painter, item);

    if (mainRow) {
        const QRect dataIcon = Edges(Right(item) - 64, item.top(), Right(item) - 46, Bottom(item));
        // One slot serves three images, so controlStatus 1 hides whatever operateStatus would have
        // shown.
        if (data.controlStatus == 1)
            Image(painter, "userlist.datacontrol", dataIcon, kIconSource);
        else if (data.operateStatus == 1)
            Image(painter, "userlist.dataoperate", dataIcon, kIconSource);
        else if (data.operateStatus == 2)
            Image(painter, "userlist.dataapply", dataIcon, kIconSource);
    }
    if (context.useAudio && mainRow) {
        const QRect speak = Edges(Right(item) - 46, item.top(), Right(item) - 28, Bottom(item));
        if (data.audioStatus == 2)
            Image(painter, "userlist.waitspeak", speak, kIconSource);
        else if (data.audioStatus == 1)
            Image(painter, "userlist.speak_1", speak, kIconSource);
    }
    // Unlike the audio image, this one does not depend on mainRow: each camera row shows its own
    // videoStatus. Type 2 gets none.
    if (context.useVideo && data.userType != 2) {
        const QRect camera = Edges(Right(item) - 28, item.top(), Right(item) - 10, Bottom(item));
        if (data.videoStatus == 1)
            Image(painter, "userlist.camera", camera, kIconSource);
        else if (data.videoStatus == 2)
            Image(painter, "userlist.opencamera", camera, kIconSource);
    }
}

void ListRowPainter::PaintDocument(QPainter& painter, const QRect& item, const CListItemData& data,
                                   const ListRowContext& context)
{
    PaintBackground(painter, item, data.current, context);
    const QString icon = DocumentIcon(data.fileType);
    if (!icon.isEmpty()) {
        QRect destination = Edges(item.left(), item.top(), 16, Bottom(item));
        dsDrawImage(icon, &painter, &destination, &kDocumentIconSource);
    }
    PaintText(painter, item, data.documentName, "default");
    PaintLines(painter, item);
    // Without controlStatus 1 a document row has no buttons. Even with it, a record whose fileId
    // is 0 gets the open button alone.
    if (data.controlStatus == 1) {
        Image(painter, "doclist.open", OpenButtonRect(item), kButtonSource);
        if (data.fileId != 0)
            Image(painter, "doclist.delete", DeleteButtonRect(item), kButtonSource);
    }
}

bool ListRowPainter::PaintRow(QPainter& painter, const QRect& item, const CListItemData& data,
                              const ListRowContext& context)
{
    switch (data.kind) {
    case CListItemData::kBandRow:
        painter.fillRect(item, ColorrefToQColor(kBandFill));
        // The pen is changed for the text only; restoring it keeps black from leaking into the
        // rows painted next.
        painter.save();
        painter.setPen(Qt::black);
        painter.drawText(item, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, data.name);
        painter.restore();
        painter.fillRect(QRect(item.left(), Bottom(item) - 1, item.width(), 1), ColorrefToQColor(kBandLine));
        return true;
    case CListItemData::kParticipantRow:
        PaintParticipant(painter, item, data, context);
        return true;
    case CListItemData::kDocumentRow:
        PaintDocument(painter, item, data, context);
        return true;
    default:
        return false;
    }
}
