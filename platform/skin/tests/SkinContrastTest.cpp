// Selected rows stay readable: every list style's selection colours, and the
// text a skinned list draws on a selected row, keep the 4.5:1 contrast of
// WCAG AA.
#include "ColorContrast.h"
#include "Colorref.h"
#include "SkinKit.h"
#include "SkinStore.h"

#include <QImage>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReadable = 4.5;

double Contrast(const QColor& a, const QColor& b)
{
    return ContrastRatio(QColorToColorref(a), QColorToColorref(b));
}

// The kinds whose controls show rows to select: drop-down lists, list
// controls, list boxes.
constexpr int kListKinds[] = {108, 109, 110};

TEST(SkinContrast, EveryListStylesSelectionIsReadable)
{
    const SkinStore& store = SkinStore::Current();
    QStringList checked;
    ASSERT_TRUE(store.Style(QStringLiteral("menu")));
    const QStringList names = store.StyleNames();
    for (const QString& name : names) {
        const SkinStyle* style = store.Style(name);
        ASSERT_NE(style, nullptr) << qPrintable(name);
        const bool list = name == QLatin1String("menu")
            || std::find(std::begin(kListKinds), std::end(kListKinds), style->kind) != std::end(kListKinds);
        if (!list)
            continue;
        checked << name;
        EXPECT_GE(Contrast(ColorrefToQColor(style->selection), ColorrefToQColor(style->selectionText)), kReadable)
            << qPrintable(name);
    }
    for (int kind : kListKinds)
        EXPECT_TRUE(checked.contains(store.DefaultStyle(kind))) << kind;
}

TEST(SkinContrast, ASelectedRowsCellTextTakesTheListsSelectionText)
{
    for (const char* listStyle : {"downloadlistctrl", "uploadlistctrl"}) {
        QTableWidget list(2, 2);
        list.resize(400, 120);
        ASSERT_TRUE(dsSkinWindow(&list, 109, QString::fromLatin1(listStyle), 1));
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                list.setItem(row, column, new QTableWidgetItem);
                // The cell text as the vote list and the files page set it.
                dsSetDrawItemValueEx(&list, row, column, QStringLiteral("textdefault"), QStringLiteral("WWWWWWWW"), 0);
            }
        }
        list.setSelectionBehavior(QAbstractItemView::SelectRows);
        list.selectRow(0);
        list.ensurePolished();
        QImage image(list.size(), QImage::Format_ARGB32);
        list.render(&image);
        const QRect cell = list.visualRect(list.model()->index(0, 0)).translated(list.viewport()->pos());
        // The row's background at the cell's right end, where no text reaches.
        const QColor background = image.pixelColor(cell.right() - 3, cell.center().y());
        double best = 1.0;
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 10; ++x)
                best = std::max(best, Contrast(image.pixelColor(x, y), background));
        EXPECT_GE(best, kReadable) << listStyle << ": the selected row's text on " << qPrintable(background.name());
    }
}

} // namespace
