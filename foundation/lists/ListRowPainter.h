#pragma once

#include "CListItemData.h"

#include <QRect>
#include <QString>

class QPainter;

// What a painted list row needs beyond its record: the meeting's switches and
// who the local participant is.
struct ListRowContext {
    unsigned int localUserId = 0;
    bool useAudio = true;
    bool useVideo = true;
    bool hover = false;
    bool selected = false;
};

// Paints the rows of the participant and document lists from their records.
class ListRowPainter {
public:
    // Rows of kinds other than 1, 2 and 3 get nothing; false then.
    static bool PaintRow(QPainter& painter, const QRect& item, const CListItemData& data,
                         const ListRowContext& context);

    // The image for a document's file type (exact, case-sensitive match);
    // empty for none.
    static QString DocumentIcon(const std::string& fileType);
    // The role icon of a participant's main row, and its destination.
    static QString RoleIcon(const CListItemData& data, const QRect& item, QRect* destination);

    // Where the open and delete buttons of a document row are, for drawing and
    // for clicks alike.
    static QRect OpenButtonRect(const QRect& item);
    static QRect DeleteButtonRect(const QRect& item);

private:
    static void PaintBackground(QPainter& painter, const QRect& item, bool highlighted,
                                const ListRowContext& context);
    static void PaintParticipant(QPainter& painter, const QRect& item, const CListItemData& data,
                                 const ListRowContext& context);
    static void PaintDocument(QPainter& painter, const QRect& item, const CListItemData& data,
                              const ListRowContext& context);
    static void PaintLines(QPainter& painter, const QRect& item);
    static void PaintText(QPainter& painter, const QRect& item, const QString& text, const char* font);
};
