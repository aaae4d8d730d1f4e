// The capture-region frame the plug-in shows beside the program's: the same
// class, told apart by template, colour, cursor and a size that a drag at a
// corner does not change.

#include "CCapDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QApplication* App()
{
    static int argc = 1;
    static char name[] = "frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

struct VariantCase {
    const char* name;
    CCapDlg::Variant variant;
    int templateId;
    QRgb pen;
    bool handCursor;
    bool cornerSizes; // a drag at the bottom right corner sizes (else moves)
};

const VariantCase kVariants[] = {
    {"program", CCapDlg::Variant::Program, 273, qRgb(0, 255, 0), false, true},
    {"messenger", CCapDlg::Variant::Messenger, 195, qRgb(15, 0, 15), true, false},
};

TEST(CaptureFrameVariantTest, EachVariantDrawsAndDragsItsOwnWay)
{
    App();
    for (const VariantCase& c : kVariants) {
        CCapDlg frame(nullptr, c.variant);
        frame.Create(nullptr, false);
        frame.ShowFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame)) << c.name;
        EXPECT_EQ(frame.TemplateId(), c.templateId) << c.name;
        EXPECT_EQ(frame.size(), QSize(650, 505)) << c.name;
        EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint) << c.name;
        EXPECT_EQ(frame.cursor().shape() == Qt::PointingHandCursor, c.handCursor) << c.name;
        // The left edge is drawn in the pen's colour.
        const QImage drawn = frame.grab().toImage();
        EXPECT_EQ(drawn.pixel(2, drawn.height() / 2) & 0xFFFFFF, c.pen & 0xFFFFFF) << c.name;

        const QRect before = frame.geometry();
        const QPoint corner(frame.width() - 3, frame.height() - 3);
        QMouseEvent press(QEvent::MouseButtonPress, corner, frame.mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&frame, &press);
        const QPoint to = corner + QPoint(30, 20);
        QMouseEvent move(QEvent::MouseMove, to, frame.mapToGlobal(corner) + QPoint(30, 20), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, frame.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&frame, &release);
        if (c.cornerSizes) {
            EXPECT_EQ(frame.size(), before.size() + QSize(30, 20)) << c.name;
        } else {
            EXPECT_EQ(frame.size(), before.size()) << c.name;
            EXPECT_EQ(frame.pos(), before.topLeft() + QPoint(30, 20)) << c.name;
        }
    }
}

} // namespace
