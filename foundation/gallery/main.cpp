// Renders every registered gallery page, in English, simplified Chinese,
// traditional Chinese and Japanese, to PNG files:
// <build>/gallery/<language>/<page>-<state>.png. Each picture of a widget is
// checked (GalleryChecks); the program lists every failed check and then
// exits with 2.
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
    // The platform plugin is chosen when QApplication is constructed, so the default must be set
    // before that. A platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The default is taken relative to the program, not the working directory: a program in
    // build/bin writes to build/gallery.
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir"),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../gallery")));
    QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Only pages whose name contains this."),
                                  QStringLiteral("name"));
    QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("Only this language (EN, CN, TW, JP)."),
                                      QStringLiteral("code"));
    parser.addOption(outOption);
    parser.addOption(pageOption);
    parser.addOption(languageOption);
    parser.process(app);

    // Without a skin the run goes on and this does not count as a failure.
    if (!dsLoadSkin(QStringLiteral("MeetingSkin.db")))
        std::fprintf(stderr, "gallery: no skin file found; skin colours read as black\n");

    struct Language {
        QString code;
        QString locale;
    };
    const Language languages[] = {{QStringLiteral("EN"), QStringLiteral("en_US")},
                                  {QStringLiteral("CN"), QStringLiteral("zh_CN")},
                                  {QStringLiteral("TW"), QStringLiteral("zh_TW")},
                                  {QStringLiteral("JP"), QStringLiteral("ja_JP")}};
    int failures = 0;
    int written = 0;
    int findings = 0;
    for (const Language& language : languages) {
        // The code must match exactly, capitals included: "en" selects nothing. The page filter
        // below is a substring match, so "button" also selects "button-swatch" and "button-check".
        if (parser.isSet(languageOption) && parser.value(languageOption) != language.code)
            continue;
        // A new context for each language starts with empty lists, so the sums after the page loop
        // count each picture and finding once.
        GalleryContext context(QDir(parser.value(outOption)).filePath(language.code), language.code);
#ifdef GALLERY_HAS_LANGUAGE_FILES
        // A missing language file fails the run but does not stop it: the pages of this language
        // are still rendered.
        if (LoadLanguage(language.locale) != 1) {
            std::fprintf(stderr, "gallery: no language file for %s\n", qPrintable(language.locale));
            ++failures;
        }
#endif
        for (const GalleryRegistry::Page& page : GalleryRegistry::Instance().Pages()) {
            if (parser.isSet(pageOption) && !page.name.contains(parser.value(pageOption)))
                continue;
            context.SetPage(page.name);
            // Written() grows only when a file was really saved. If it holds 5 paths before the
            // page and 5 after, the page produced nothing and counts as a failure.
            const qsizetype before = context.Written().size();
            page.render(context);
            if (context.Written().size() == before) {
                std::fprintf(stderr, "gallery: page %s wrote no picture\n", qPrintable(page.name));
                ++failures;
            }
        }
        written += static_cast<int>(context.Written().size());
        for (const QString& finding : context.Findings())
            std::fprintf(stderr, "gallery: check failed: %s\n", qPrintable(finding));
        findings += static_cast<int>(context.Findings().size());
    }
    std::printf("gallery: %d pictures in %s, %d failed checks\n", written,
                qPrintable(QDir(parser.value(outOption)).absolutePath()), findings);
    // Failures outrank findings: one page without a picture and three failed checks exit with 1.
    // So 2 tells the caller that no failure was counted and only checks went wrong.
    if (failures != 0)
        return 1;
    return findings == 0 ? 0 : 2;
}
