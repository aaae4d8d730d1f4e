#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture that is one flat colour shows nothing of the control.
bool HasDetail(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// Every page in every language: controls inside their windows and whole
// texts. A failure lists each failed check with its page, state, language,
// control and widths; fix the page's template or layout, or its wording.
TEST(GalleryTest, RendersEveryPageInEveryLanguageAndPassesItsChecks)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString program = QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).filePath(QStringLiteral("gallery"));
    QProcess gallery;
    gallery.start(program, {QStringLiteral("--out"), out.path()});
    // No bound of its own: CTest's time-out bounds the test, and grows for
    // the instrumented builds, where drawing every page takes minutes.
    ASSERT_TRUE(gallery.waitForFinished(-1)) << gallery.errorString().toStdString();
    QStringList failed;
    const QString errors = QString::fromUtf8(gallery.readAllStandardError());
    for (const QString& line : errors.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("gallery:")))
            failed << line;
    }
    // A failure without a check of its own (a sanitizer's report) shows whole.
    EXPECT_EQ(gallery.exitCode(), 0) << (failed.isEmpty() ? errors : failed.join(QLatin1Char('\n'))).toStdString();

    for (const char* language : {"EN", "CN", "TW", "JP"}) {
        const QDir dir(out.filePath(QString::fromLatin1(language)));
        const QStringList pictures = dir.entryList({QStringLiteral("*.png")});
        EXPECT_GE(pictures.size(), 20) << language;
        for (const char* expected : {"button-flat-hover.png", "tabs-blink-on.png", "list-participants-rows.png",
                                     "menu-top-bar.png", "edit-context-menu.png", "layout-main-window-640x420.png"})
            EXPECT_TRUE(pictures.contains(QString::fromLatin1(expected))) << language << " " << expected;
        for (const QString& name : pictures) {
            QImage image(dir.filePath(name));
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_TRUE(HasDetail(image)) << name.toStdString();
        }
    }
}

} // namespace
