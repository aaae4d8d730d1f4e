#include "DialogUnits.h"

#include <QFontMetrics>

namespace {

// MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

struct DesignFont {
    const char* family;
    int pointSize;
    int baseX;
    int baseY;
};

// Windows dialog fonts at 96 dpi. Debian has none of them; measuring the
// font that stands in (a Latin font, or worse a CJK font with its taller
// line) would move every control of a template away from where it was drawn.
constexpr DesignFont kDesignFonts[] = {
    {"MS Shell Dlg", 8, 6, 13},
    {"MS Shell Dlg 2", 8, 6, 13},
    {"MS Sans Serif", 8, 6, 13},
    {"Microsoft Sans Serif", 8, 6, 13},
    {"Tahoma", 8, 6, 13},
};

} // namespace

DialogUnits DialogUnits::ForTemplateFont(const char* family, int pointSize, const QFont& font)
{
    if (family) {
        const QString name = QString::fromUtf8(family);
        for (const DesignFont& design : kDesignFonts) {
            if (design.pointSize == pointSize && name.compare(QLatin1String(design.family), Qt::CaseInsensitive) == 0)
                return DialogUnits(design.baseX, design.baseY);
        }
    }
    return DialogUnits(font);
}

DialogUnits::DialogUnits(const QFont& font)
{
    // Windows measures the 52 letters and rounds the average: (width / 26 + 1) / 2.
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (width / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX <= 0)
        m_baseX = 1;
    if (m_baseY <= 0)
        m_baseY = 1;
}

DialogUnits::DialogUnits(int baseX, int baseY)
    : m_baseX(baseX > 0 ? baseX : 1)
    , m_baseY(baseY > 0 ? baseY : 1)
{
}

int DialogUnits::XToPixels(int units) const
{
    return MulDiv(units, m_baseX, 4);
}

int DialogUnits::YToPixels(int units) const
{
    return MulDiv(units, m_baseY, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    // Position and size convert separately, as when Windows creates a template's controls.
    return QRect(XToPixels(x), YToPixels(y), XToPixels(cx), YToPixels(cy));
}

QSize DialogUnits::ToPixels(int cx, int cy) const
{
    return QSize(XToPixels(cx), YToPixels(cy));
}
