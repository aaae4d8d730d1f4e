#pragma once

#include <QRect>

class QPainter;

// Optional painter of the skinned popup menus: each operation returns true
// when it has painted that part itself, false to leave it to the default.
class IMenuPainter {
public:
    virtual ~IMenuPainter() = default;
    virtual bool PaintFrameBorder(QPainter& painter, const QRect& window) = 0;
    virtual bool PaintSideBand(QPainter& painter, const QRect& band, int state) = 0;
    virtual bool PaintClientBackground(QPainter& painter, const QRect& area, const QRect& paintArea) = 0;
    virtual bool PaintFrameBackground(QPainter& painter, const QRect& window) = 0;
};

// The one painter of the program (not owned), or null.
extern IMenuPainter* g_pMenuPainter;
