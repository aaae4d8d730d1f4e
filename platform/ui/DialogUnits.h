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

    // The base units a template was drawn with: for the Windows dialog
    // fonts ("MS Shell Dlg" 8 pt and its kin) the units they have on Windows
    // at 96 dpi, whatever font draws the glyphs here; for any other font the
    // units measured from `font`.
    static DialogUnits ForTemplateFont(const char* family, int pointSize, const QFont& font);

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
