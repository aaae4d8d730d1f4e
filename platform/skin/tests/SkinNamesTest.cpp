// The skin answers every name the program uses: the names listed from the
// program's screens (data/skin/names.txt) and every literal name the code
// passes to the skin kit.
#include "ColorContrast.h"
#include "SkinKit.h"
#include "SkinStore.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A variable that is set wins over the path compiled in, so the same binary can check another
// source tree. Callers append paths that begin with a slash.
QString SourceDir()
{
    return qEnvironmentVariable("TESSALY_SOURCE_DIR", QStringLiteral(TESSALY_TEST_SOURCE_DIR));
}

struct NameKind {
    const char* kind;
    bool (*has)(const QString&);
};

// The first word of a list line selects the row. Icons are looked up by fetching them, so a null
// icon counts as missing. A new kind in names.txt needs a row here, or its lines fail as unknown.
constexpr NameKind kNameKinds[] = {
    {"color", dsHasColor},
    {"font", dsHasFont},
    {"image", dsHasImage},
    {"icon", [](const QString& name) { return !dsGetIcon(name).isNull(); }},
    {"style", dsHasStyle},
    {"item", dsHasDrawItem},
};

TEST(SkinNames, EveryListedNameIsInTheSkin)
{
    QFile list(SourceDir() + QStringLiteral("/data/skin/names.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(list.fileName());
    int checked = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first space separates kind from name, so "font default bold" would give "font"
        // and "default bold".
        const QString kind = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', 1).trimmed();
        bool knownKind = false;
        for (const NameKind& entry : kNameKinds) {
            if (kind == QLatin1String(entry.kind)) {
                knownKind = true;
                // EXPECT instead of ASSERT lets one run report all the missing names.
                EXPECT_TRUE(entry.has(name)) << qPrintable(kind) << " " << qPrintable(name);
                ++checked;
            }
        }
        EXPECT_TRUE(knownKind) << qPrintable(line);
    }
    // An empty or cut-off list would pass the loop without proving much, so a minimum number of
    // checks is required.
    EXPECT_GT(checked, 100);
}

// One kit call and the argument positions of its literal names.
struct CallNames {
    const char* call;
    // Counts string literals, not C++ arguments: a window pointer ahead of the name does not shift
    // the position.
    int nameArgument;                     // the string literal that is a name (0 = first)
    bool (*has)(const QString&);
};

constexpr CallNames kCalls[] = {
    {"dsGetColor", 0, dsHasColor},
    {"dsGetFont", 0, dsHasFont},
    {"dsGetImage", 0, dsHasImage},
    {"dsDrawImage", 0, dsHasImage},
    {"dsSkinWindow", 0, dsHasStyle},
    {"dsSetItemStyle", 0, dsHasStyle},
    {"dsSetDrawItemValue", 0, dsHasDrawItem},
    {"dsSetDrawItemValueEx", 0, dsHasDrawItem},
    {"dsSetEventItemValueEx", 1, dsHasStyle},
};

QStringList Literals(const QString& arguments)
{
    // The capture leaves out the encoding prefix and the quotes. An escaped quote does not end a
    // literal, and escapes stay as written because nothing decodes them.
    static const QRegularExpression literal(QStringLiteral(R"re((?:u8?|L)?"((?:[^"\\]|\\.)*)")re"));
    QStringList found;
    auto matches = literal.globalMatch(arguments);
    while (matches.hasNext())
        found << matches.next().captured(1);
    return found;
}

TEST(SkinNames, EveryLiteralNameInTheCodeIsInTheSkin)
{
    const QString root = SourceDir();
    const QRegularExpression folderToSkip(QStringLiteral("/(build[^/]*|\\.git|\\.ci)/|/platform/skin/"));
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // Only the part below the root is matched, so a checkout that itself lies under a folder
        // named build is still scanned, while /build-debug/a.cpp inside it is skipped.
        if (folderToSkip.match(path.mid(root.size())).hasMatch())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const CallNames& call : kCalls) {
            // The call's arguments: up to the end of the statement.
            const QRegularExpression pattern(QStringLiteral("\\b%1\\s*\\(([^;]*)").arg(QLatin1String(call.call)));
            // The bracket must follow the name directly or after white space, so the pattern for
            // dsSetDrawItemValue does not also match dsSetDrawItemValueEx.
            auto matches = pattern.globalMatch(text);
            while (matches.hasNext()) {
                const QStringList literals = Literals(matches.next().captured(1));
                // A call whose name is held in a variable brings too few literals and cannot be
                // checked from the text.
                if (literals.size() <= call.nameArgument)
                    continue;
                const QString name = literals.at(call.nameArgument);
                if (name.isEmpty())
                    continue; // an empty style takes the kind's default
                EXPECT_TRUE(call.has(name)) << call.call << "(\"" << qPrintable(name) << "\") in " << qPrintable(path);
                ++checked;
                // An image item's value names an image.
                if (QLatin1String(call.call).startsWith(QLatin1String("dsSetDrawItemValue")) && literals.size() > 1
                    && SkinStore::Current().DrawItem(name)
                    && SkinStore::Current().DrawItem(name)->type == SkinItemType::Image && !literals.at(1).isEmpty()) {
                    // The item lookup above is tested for null first, because a failed EXPECT on
                    // the name does not end the iteration.
                    EXPECT_TRUE(dsHasImage(literals.at(1))) << qPrintable(literals.at(1)) << " in " << qPrintable(path);
                }
            }
        }
    }
    // Other folders may not call the kit with literals yet; the scan itself must work.
    RecordProperty("checked", checked);
}

TEST(SkinNames, EveryWindowKindHasADefaultStyle)
{
    // Relies on the kinds being consecutive integers; a kind added after SKIN_SPIN is covered only
    // once this bound moves.
    for (int kind = SKIN_DIALOG; kind <= SKIN_SPIN; ++kind) {
        QWidget window;
        EXPECT_TRUE(dsSkinWindow(&window, kind, QString(), 0)) << kind;
        EXPECT_TRUE(dsHasStyle(dsGetSkinStyle(&window))) << kind;
    }
}

TEST(SkinLook, TextIsReadableOnEveryFilledStyle)
{
    const SkinStore& store = SkinStore::Current();
    QFile list(SourceDir() + QStringLiteral("/data/skin/names.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("style ")))
            continue;
        // "style " is six characters long, so mid(6) leaves the bare style name.
        const SkinStyle* style = store.Style(line.mid(6));
        ASSERT_NE(style, nullptr);
        // Without a fill of its own a style has no fixed background colour to measure the text
        // against.
        if (!style->hasBackground || style->name == QLatin1String("static"))
            continue; // "static" fills the splitter bars, which carry no text
        // 4.5:1 for body text, 3:1 for the larger or underlined link texts.
        EXPECT_GE(ContrastRatio(style->text, style->background), 4.5) << qPrintable(style->name);
        EXPECT_GE(ContrastRatio(style->linkText, style->background), 3.0) << qPrintable(style->name);
        EXPECT_GE(ContrastRatio(style->selectionText, style->selection), 3.0) << qPrintable(style->name);
    }
}

TEST(SkinLook, TheTextFontsCarryChineseAndJapanese)
{
    for (const char* name : {"default", "default_bold"}) {
        const QFontMetrics metrics(dsGetFont(QString::fromLatin1(name)));
        // Each character fits in a single UTF-16 unit, which is all a QChar holds; the "A" covers
        // Latin text in the same fonts.
        for (const char16_t character : {u'会', u'議', u'あ', u'A'})
            EXPECT_TRUE(metrics.inFont(QChar(character))) << name << " " << int(character);
    }
}

} // namespace
