#pragma once

#include "Colorref.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;

// The platform class that decides whether popup menus are skinned: this
// system always counts as a current one (6), where skinning is allowed.
int GetWinVersion();
bool IsMenuSkinAllowed();

COLORREF ScaleColor(COLORREF color, float factor);
COLORREF BlendColor(COLORREF a, COLORREF b, float weight);

// Fills rect with a gradient from start (left or top) to end colour; false for
// an empty rectangle. Equal colours fill solid.
bool FillGradientRect(QPainter& painter, const QRect& rect, COLORREF start, COLORREF end, bool horizontal);

// Copies source (the part sourceRect) to target at destination, stretched when
// the sizes differ, leaving the target unchanged where the source has the
// transparent colour. False, with nothing drawn, for a non-positive size.
bool DrawTransparent(QPainter& target, const QRect& destination, const QImage& source, const QRect& sourceRect,
                     COLORREF transparent);
// A plain copy when transparent is -1 (0xFFFFFFFF), else DrawTransparent
// without stretching.
bool BltOrTransparent(QPainter& target, const QRect& destination, const QImage& source, const QPoint& sourceTopLeft,
                      COLORREF transparent);

// The area of every pixel whose colour differs from the transparent colour.
QRegion RegionFromBitmap(const QImage& bitmap, COLORREF transparent);

// Writes a resource to a temporary file of its own and gives its path; the
// file is created fresh in a folder only this user can read, under a unique
// name, so no other process can plant or read it. Empty path on failure.
QString SaveResourceToTempFile(const QString& resourcePath, const QString& typeText, int id);

// A one-pixel line from `from` to `to` with the end point left unpainted, the
// way the classic line drawing does it.
void DrawLineTo(QPainter& painter, QPoint from, QPoint to, COLORREF color);
// A one-pixel rectangle outline: topLeft colour on the top and left edges,
// bottomRight on the bottom and right (the right and bottom edges are inside).
void Draw3dRect(QPainter& painter, const QRect& rect, COLORREF topLeft, COLORREF bottomRight);
