#pragma once
// Dialog units to pixels, as Windows converts them: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth of
// its height, each product rounded to the nearest pixel.

#include <QFont>
#include <QRect>

class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY);

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    int XToPixels(int units) const;
    int YToPixels(int units) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;
    QSize ToPixels(int cx, int cy) const;

private:
    int m_baseX;
    int m_baseY;
};
