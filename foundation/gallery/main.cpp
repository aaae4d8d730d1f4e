// Renders every registered gallery page, in English and in Chinese, to PNG
// files: <build>/gallery/<language>/<page>-<state>.png.
#include "GalleryRegistry.h"
#include "SkinKit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

// Once the localisation is part of the build, the pages show the texts of the
// language files; until then they show their own.
#if __has_include("LanguageLoader.h")
#include "LanguageLoader.h"
#define GALLERY_HAS_LANGUAGE_FILES 1
#endif

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../gallery")));
    QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Only pages whose name contains this."),
                                  QStringLiteral("name"));
    parser.addOption(outOption);
    parser.addOption(pageOption);
    parser.process(app);

    if (!dsLoadSkin(QStringLiteral("MeetingSkin.db")))
        std::fprintf(stderr, "gallery: no skin file found; skin colours read as black\n");

    int failures = 0;
    int written = 0;
    for (const QString language : {QStringLiteral("EN"), QStringLiteral("CN")}) {
        GalleryContext context(QDir(parser.value(outOption)).filePath(language), language);
#ifdef GALLERY_HAS_LANGUAGE_FILES
        LoadLanguage(language == QLatin1String("CN") ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
#endif
        for (const GalleryRegistry::Page& page : GalleryRegistry::Instance().Pages()) {
            if (parser.isSet(pageOption) && !page.name.contains(parser.value(pageOption)))
                continue;
            context.SetPage(page.name);
            const qsizetype before = context.Written().size();
            page.render(context);
            if (context.Written().size() == before) {
                std::fprintf(stderr, "gallery: page %s wrote no picture\n", qPrintable(page.name));
                ++failures;
            }
        }
        written += static_cast<int>(context.Written().size());
    }
    std::printf("gallery: %d pictures in %s\n", written, qPrintable(QDir(parser.value(outOption)).absolutePath()));
    return failures == 0 ? 0 : 1;
}
