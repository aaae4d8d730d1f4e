/*
 * Paints desktop pictures with Qt, namely a code editor, a terminal, a web page and a spreadsheet,
 * and returns them as rows of 0x00RRGGBB values without padding. Make is the way in: it loads the
 * fonts, has NewImage create a filled image, passes that to the painter for the kind and copies
 * the result out through Pixels. The content comes from fixed texts, counters and a fixed seed, so
 * nothing in it depends on the time or on a real screen. The scrolled editor differs from the
 * plain one only in its first line, and EditorLineHeight and EditorTextTop give the geometry of
 * that scroll.
 */
#include "DesktopScreen.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace DesktopScreen {

namespace {

// Qt turns point sizes into pixels through this value, so text keeps its size whatever display the
// machine has: 10 points are about 13.3 pixels.
constexpr int kDotsPerMetre = 3780;  // 96 dpi
constexpr int kMenuHeight = 26;
constexpr int kTabHeight = 28;
constexpr int kStatusHeight = 22;
constexpr int kGutterWidth = 56;

struct Fonts {
    QString mono;
    QString sans;
};

// The fonts come from their files, not from whatever the system would match.
const Fonts& LoadFonts()
{
    // The static is set up once, on the first call, so the application and the fonts are created a
    // single time however many pictures are made.
    static const Fonts fonts = [] {
        // Qt's font classes need a QGuiApplication. One that the program already has is used as it
        // is; otherwise one is made here.
        if (!QGuiApplication::instance()) {
            // This has to come before the constructor, which picks the platform plugin. Offscreen
            // needs no display, and a value set by the caller is kept.
            if (!std::getenv("QT_QPA_PLATFORM"))
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so
            // these must not be locals that end with the lambda.
            static int argc = 1;
            static char name[] = "desktopscreen";
            static char* argv[] = {name, nullptr};
            // Never deleted, so the application outlasts the fonts and images that depend on it.
            static QGuiApplication* app = new QGuiApplication(argc, argv);
            (void)app;
        }
        Fonts f;
        const char* dir = "/usr/share/fonts/truetype/dejavu/";
        for (const char* file : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(QString(dir) + file);
        // These are the family names stored in the font files, not the file names; Font looks the
        // faces up by them.
        f.mono = "DejaVu Sans Mono";
        f.sans = "DejaVu Sans";
        return f;
    }();
    return fonts;
}

QFont Font(const QString& family, double points, bool bold = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

std::unique_ptr<QImage> NewImage(int width, int height, QColor background)
{
    // A new QImage holds undefined pixels, so the fill is needed. The resolution has to be set
    // before a painter measures or draws text on it.
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    image->setDotsPerMeterX(kDotsPerMetre);
    image->setDotsPerMeterY(kDotsPerMetre);
    image->fill(background);
    return image;
}

std::vector<std::uint32_t> Pixels(const QImage& image)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        // RGB32 keeps 0xFF in the top byte, which the mask clears: white goes from 0xFFFFFFFF to
        // 0x00FFFFFF. Reading row by row leaves the image free to have its own line stride.
        for (int x = 0; x < image.width(); ++x)
            out[static_cast<std::size_t>(y) * image.width() + x] = row[x] & 0xFFFFFF;
    }
    return out;
}

// A window's chrome: title and menu bar on top, status bar below.
void Chrome(QPainter& p, int width, int height, const QString& title, const Fonts& fonts)
{
    p.fillRect(0, 0, width, kMenuHeight, QColor(0xEC, 0xEC, 0xEC));
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    p.drawLine(0, kMenuHeight - 1, width, kMenuHeight - 1);
    p.setFont(Font(fonts.sans, 9.5));
    p.setPen(QColor(0x20, 0x20, 0x20));
    int x = 10;
    for (const char* item : {"File", "Edit", "Selection", "View", "Go", "Run", "Terminal", "Help"}) {
        p.drawText(x, 18, item);
        // The step is the measured width plus a gap of 18, so the items follow the font and not a
        // fixed grid.
        x += p.fontMetrics().horizontalAdvance(item) + 18;
    }
    p.drawText(width / 2 - 120, 18, title);
    p.fillRect(0, height - kStatusHeight, width, kStatusHeight, QColor(0x00, 0x7A, 0xCC));
    p.setPen(Qt::white);
    p.setFont(Font(fonts.sans, 8.5));
    p.drawText(10, height - 6, "main   Ln 42, Col 17   Spaces: 4   UTF-8   LF   C++");
}

// Editor repeats these 33 lines for as long as the window needs them; the empty last one separates
// the end of a copy from the start of the next.
const char* const kSource[] = {
    "#include \"ShareSession.h\"",
    "",
    "#include <algorithm>",
    "#include <chrono>",
    "",
    "// Areas a viewer missed go out after the next capture cycle.",
    "void ShareSession::OnCaptureCycle(const Region& changed)",
    "{",
    "    std::lock_guard<std::mutex> lock(m_mutex);",
    "    for (Viewer& viewer : m_viewers) {",
    "        if (!viewer.IsReady()) continue;  // still in the handshake",
    "        Region pending = viewer.Missed().United(changed);",
    "        const int budget = viewer.BytesPerSecond() / 10;",
    "        int sent = 0;",
    "        for (const Rect& rect : pending.Rects()) {",
    "            if (sent > budget && rect.Area() > 4096) break;",
    "            sent += m_encoder.PutRect(m_frame.data(), rect);",
    "            viewer.Queue(m_encoder.TakeResults(), \"update\");",
    "        }",
    "        viewer.SetMissed(pending.Subtracted(viewer.Sent()));",
    "    }",
    "    m_stats.cycles += 1;",
    "    m_stats.lastCycle = std::chrono::steady_clock::now();",
    "}",
    "",
    "bool ShareSession::AddViewer(std::unique_ptr<Viewer> viewer)",
    "{",
    "    if (m_viewers.size() >= kMaxViewers) return false;",
    "    viewer->SetFormat(m_format, m_width, m_height);",
    "    m_viewers.push_back(std::move(*viewer));",
    "    return true;",
    "}",
    "",
};
constexpr int kSourceLines = sizeof(kSource) / sizeof(kSource[0]);

const QStringList& Keywords()
{
    static const QStringList words {"const", "int", "bool", "void", "for", "if", "return", "continue",
                                    "break", "true", "false", "auto", "std", "include"};
    return words;
}

// One line of code in its colours: keywords, strings, comments, numbers.
void DrawCode(QPainter& p, int x, int baseline, const QString& line)
{
    const QFontMetrics metrics = p.fontMetrics();
    // Tokens are placed by column, i times this width, which holds only for a monospaced font. The
    // caller has to set that font on the painter first.
    const int advance = metrics.horizontalAdvance(QLatin1Char('m'));
    int i = 0;
    while (i < line.size()) {
        QColor colour(0x1F, 0x1F, 0x1F);
        // At least one character is taken each time, so the loop always ends. Spaces and
        // punctuation match no branch and are drawn singly in the default colour.
        int end = i + 1;
        const QChar c = line[i];
        if (line.mid(i, 2) == "//") {
            colour = QColor(0x00, 0x80, 0x00);
            end = line.size();
        } else if (c == '"' || c == '<') {
            // An angle bracket is treated as a quote for the sake of include lines, so the
            // <std::mutex> of a template is coloured as a string too. Without a closing mark the
            // token runs to the end of the line.
            const QChar close = c == '"' ? QChar('"') : QChar('>');
            end = line.indexOf(close, i + 1);
            end = end < 0 ? line.size() : end + 1;
            colour = QColor(0xA3, 0x15, 0x15);
        } else if (c.isDigit()) {
            while (end < line.size() && line[end].isDigit()) ++end;
            colour = QColor(0x09, 0x86, 0x58);
        } else if (c.isLetter() || c == '#' || c == '_') {
            while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == '_')) ++end;
            // The # was taken as the first character and the letters after it were added, so
            // #include is one word and gets its colour from the prefix test.
            const QString word = line.mid(i, end - i);
            if (Keywords().contains(word) || word.startsWith('#'))
                colour = QColor(0x00, 0x00, 0xFF);
            else if (word[0].isUpper())
                colour = QColor(0x26, 0x7F, 0x99);
        }
        p.setPen(colour);
        p.drawText(x + i * advance, baseline, line.mid(i, end - i));
        i = end;
    }
}

// Measures on a small image with the same resolution and font as the editor's, then adds 3 pixels
// of spacing. Editor and EditorLineHeight both use it, so the reported height is the one that is
// drawn.
int LineHeight()
{
    const Fonts& fonts = LoadFonts();
    QImage probe(8, 8, QImage::Format_RGB32);
    probe.setDotsPerMeterX(kDotsPerMetre);
    probe.setDotsPerMeterY(kDotsPerMetre);
    QPainter p(&probe);
    p.setFont(Font(fonts.mono, 10));
    return p.fontMetrics().height() + 3;
}

// The editor with its first visible line `first`.
QImage& Editor(QImage& image, int first)
{
    const Fonts& fonts = LoadFonts();
    const int width = image.width();
    const int height = image.height();
    QPainter p(&image);
    p.fillRect(0, kMenuHeight, width, kTabHeight, QColor(0xF3, 0xF3, 0xF3));
    p.fillRect(0, kMenuHeight, 190, kTabHeight, Qt::white);
    p.setFont(Font(fonts.sans, 9));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(14, kMenuHeight + 19, "ShareSession.cpp");
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.drawText(214, kMenuHeight + 19, "ShareSession.h");
    // The scrolling part: gutter and code, clipped to the text area.
    const int top = kMenuHeight + kTabHeight;
    const int bottom = height - kStatusHeight;
    // The last row may reach below the text area, and the clip cuts it off at the status bar.
    p.setClipRect(0, top, width, bottom - top);
    p.fillRect(0, top, kGutterWidth, bottom - top, QColor(0xF7, 0xF7, 0xF7));
    p.setFont(Font(fonts.mono, 10));
    const int lineHeight = LineHeight();
    const int ascent = p.fontMetrics().ascent();
    for (int row = 0; top + row * lineHeight < bottom; ++row) {
        // Row r of a picture that starts at line n shows what row n + r shows when starting at 0,
        // so scrolling moves the text up by whole line heights.
        const int line = first + row;
        const int y = top + row * lineHeight;
        // The highlight belongs to a source line, not to a window row, so it moves along with the
        // text. It returns every 33 lines, at numbers 12, 45 and so on.
        if (line % kSourceLines == 11)
            p.fillRect(kGutterWidth, y, width - kGutterWidth, lineHeight, QColor(0xFF, 0xFB, 0xDD));
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawText(QRect(0, y, kGutterWidth - 12, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(line + 1));
        DrawCode(p, kGutterWidth + 8, y + ascent + 1, QString::fromLatin1(kSource[line % kSourceLines]));
    }
    // Chrome draws outside the text area, so the clip has to be lifted first or the menu and
    // status bars would not appear.
    p.setClipping(false);
    Chrome(p, width, height, "ShareSession.cpp - tessaly", fonts);
    return image;
}

QImage& Terminal(QImage& image)
{
    const Fonts& fonts = LoadFonts();
    QPainter p(&image);
    p.setFont(Font(fonts.mono, 10));
    const int lineHeight = p.fontMetrics().height();
    const char* const output[] = {
        "total 2148",
        "drwxr-xr-x  5 anna staff    4096 Dec 14 09:12 .",
        "drwxr-xr-x 31 anna staff    4096 Dec 12 17:40 ..",
        "-rw-r--r--  1 anna staff   18342 Dec 14 09:12 CTightEncoder.cpp",
        "-rw-r--r--  1 anna staff    3120 Dec 14 09:02 CTightEncoder.h",
        "-rwxr-xr-x  1 anna staff 1048576 Dec 13 22:51 quenro_bench",
        "drwxr-xr-x  2 anna staff    4096 Dec 11 14:27 tests",
    };
    // y is a text baseline, so it starts one line down; at 0 the first line would lie above the
    // image.
    int y = lineHeight;
    // Even blocks show a test run and odd ones a directory listing, each a prompt and seven lines,
    // until the image is full.
    for (int block = 0; y < image.height(); ++block) {
        p.setPen(QColor(0x8A, 0xE2, 0x34));
        p.drawText(4, y, "anna@studio");
        p.setPen(QColor(0x72, 0x9F, 0xCF));
        p.drawText(4 + p.fontMetrics().horizontalAdvance("anna@studio:"), y, "~/tessaly/build");
        p.setPen(QColor(0xD3, 0xD7, 0xCF));
        p.drawText(4 + p.fontMetrics().horizontalAdvance("anna@studio:~/tessaly/build$ ") - 16, y,
                   block % 2 ? "$ ls -la ../sharinghost/encoder" : "$ ctest -R Tight --output-on-failure");
        y += lineHeight;
        for (int i = 0; i < 7 && y < image.height(); ++i, y += lineHeight) {
            if (block % 2) {
                p.drawText(4, y, output[i]);
            } else {
                // Test numbers run on through the blocks: block 0 shows 1 to 7 and block 2 shows
                // 15 to 21.
                p.drawText(4, y, QString("%1/7 Test #%2: TightRoundTrip.Case%3 ..........   Passed    %4 sec")
                                      .arg(i + 1).arg(block * 7 + i + 1).arg(i * 3 + block).arg(0.01 * (i + 2), 0, 'f', 2));
            }
        }
    }
    return image;
}

QImage& WebPage(QImage& image, const std::vector<std::uint32_t>& photo, int photoWidth)
{
    const Fonts& fonts = LoadFonts();
    const int width = image.width();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, width, 64, QColor(0x23, 0x3D, 0x5C));
    p.setPen(Qt::white);
    p.setFont(Font(fonts.sans, 16, true));
    p.drawText(32, 42, "Tessaly Meetings");
    p.setFont(Font(fonts.sans, 10));
    int x = width - 520;
    for (const char* item : {"Product", "Pricing", "Downloads", "Support", "Sign in"}) {
        p.drawText(x, 38, item);
        x += 100;
    }
    // The column leaves 32 pixels on each side until it reaches 1100, and is centred after that: a
    // width of 1280 gives 1100 with 90 to the left.
    const int column = std::min(width - 64, 1100);
    const int left = (width - column) / 2;
    int y = 110;
    const char* const paragraph =
        "Share a screen with a hundred colleagues, raise a hand, take the floor, and keep the minutes in one "
        "place. Meetings start from a link; the chair decides who speaks and who shares.";
    for (int section = 0; y < image.height(); ++section) {
        p.setPen(QColor(0x1A, 0x1A, 0x1A));
        p.setFont(Font(fonts.sans, 20, true));
        p.drawText(left, y, section % 2 ? "Everything a meeting needs" : "Bring the whole team together");
        y += 20;
        p.setFont(Font(fonts.sans, 10.5));
        p.setPen(QColor(0x3C, 0x3C, 0x3C));
        const QRect text(left, y, column / 2 - 24, 200);
        QRect used;
        // Qt writes the area the wrapped text really took into used, and the buttons are placed
        // from its bottom edge.
        p.drawText(text, Qt::TextWordWrap, QString(paragraph) + " " + paragraph, &used);
        // A picture beside the text, and buttons under it.
        const int pictureX = left + column / 2;
        const int pictureW = std::min(column / 2, photoWidth);
        const int pictureH = 180;
        // The image borrows the memory of photo without copying, so photo has to outlive it.
        // Sections start 0, 40, 80 or 120 rows down, and the last of these needs 120 + 180 = 300
        // rows in the photo.
        const QImage picture(reinterpret_cast<const uchar*>(photo.data()) + (section % 4) * 40 * photoWidth * 4,
                             pictureW, pictureH, photoWidth * 4, QImage::Format_RGB32);
        p.drawImage(pictureX, y, picture);
        int by = used.bottom() + 20;
        int bx = left;
        for (int b = 0; b < 2; ++b) {
            const QRect button(bx, by, 150, 38);
            p.setPen(Qt::NoPen);
            p.setBrush(b == 0 ? QColor(0x00, 0x78, 0xD4) : QColor(0xE8, 0xE8, 0xE8));
            p.drawRoundedRect(button, 6, 6);
            p.setPen(b == 0 ? Qt::white : QColor(0x20, 0x20, 0x20));
            p.setFont(Font(fonts.sans, 10, true));
            p.drawText(button, Qt::AlignCenter, b == 0 ? "Start a meeting" : "Learn more");
            bx += 170;
        }
        p.setBrush(Qt::NoBrush);
        // The taller of picture and text with buttons sets the step. Text ending 100 below y puts
        // the buttons' end at 158, so the picture's 180 wins and the next section starts 240
        // lower.
        y += std::max(pictureH, by + 38 - y) + 60;
    }
    return image;
}

QImage& Spreadsheet(QImage& image)
{
    const Fonts& fonts = LoadFonts();
    const int width = image.width();
    const int height = image.height();
    QPainter p(&image);
    const int rowHeight = 22;
    const int headerWidth = 48;
    const int columnWidth = 110;
    const int top = 60;
    p.fillRect(0, 0, width, top, QColor(0xF8, 0xF8, 0xF8));
    p.setFont(Font(fonts.sans, 9));
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(10, 40, "fx   =SUM(C2:C48)*1.19");
    p.fillRect(0, top, width, rowHeight, QColor(0xEE, 0xEE, 0xEE));
    p.fillRect(0, top, headerWidth, height - top, QColor(0xEE, 0xEE, 0xEE));
    for (int c = 0; headerWidth + c * columnWidth < width; ++c) {
        const int x = headerWidth + c * columnWidth;
        p.setPen(QColor(0x44, 0x44, 0x44));
        p.drawText(QRect(x, top, columnWidth, rowHeight), Qt::AlignCenter, QString(QChar('A' + c % 26)));
    }
    // Rows start at 1 because position 0 is the strip with the column letters.
    for (int r = 1; top + r * rowHeight < height; ++r) {
        const int y = top + r * rowHeight;
        p.setPen(QColor(0x44, 0x44, 0x44));
        p.drawText(QRect(0, y, headerWidth, rowHeight), Qt::AlignCenter, QString::number(r));
        for (int c = 0; headerWidth + c * columnWidth < width; ++c) {
            const int x = headerWidth + c * columnWidth;
            const QRect cell(x + 4, y, columnWidth - 8, rowHeight);
            // The fill comes before the cell's text, which it would otherwise cover.
            if (r % 7 == 0 && c % 3 == 1) p.fillRect(x, y, columnWidth, rowHeight, QColor(0xE2, 0xEF, 0xDA));
            if (c == 0) {
                p.setPen(QColor(0x20, 0x20, 0x20));
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString("Item %1").arg(r * 13 % 97));
            } else {
                // Scattered but repeatable amounts with two decimals: row 1, column 1 gives 112648
                // % 100000 = 12648, shown as 126.48. Column 4 is lowered by 500 so that negative,
                // red values occur: row 1 has 268.35 - 500 = -231.65.
                const double value = ((r * 7919 + c * 104729) % 100000) / 100.0 - (c == 4 ? 500 : 0);
                p.setPen(value < 0 ? QColor(0xC0, 0x00, 0x00) : QColor(0x20, 0x20, 0x20));
                p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', 2));
            }
        }
    }
    // The grid is drawn after the cells so that the coloured fills do not hide its lines.
    p.setPen(QColor(0xD4, 0xD4, 0xD4));
    for (int x = headerWidth; x < width; x += columnWidth) p.drawLine(x, top, x, height);
    for (int y = top; y < height; y += rowHeight) p.drawLine(0, y, width, y);
    p.setPen(QPen(QColor(0x21, 0x73, 0x46), 2));
    // The selection frame lies on cell C5: two columns past the row numbers and five rows below
    // the letters.
    p.drawRect(headerWidth + 2 * columnWidth, top + 5 * rowHeight, columnWidth, rowHeight);
    return image;
}

// A photograph-like picture for the web page: smooth shading with detail.
std::vector<std::uint32_t> Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x5D, 0x8C, 0xC0));
    sky.setColorAt(0.55, QColor(0xC9, 0xDD, 0xEE));
    // Two stops only a hundredth apart make the horizon a nearly hard edge, while the rest of the
    // gradient stays smooth.
    sky.setColorAt(0.56, QColor(0x4A, 0x6B, 0x3A));
    sky.setColorAt(1, QColor(0x2E, 0x44, 0x22));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // With a fixed seed and unsigned arithmetic that wraps at 32 bits, the 400 spots land in the
    // same places on each run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift drops the low bits, which repeat quickly in this kind of generator, and leaves
        // a value below 2^24, so the int cannot be negative.
        const int x = static_cast<int>(seed >> 8) % width;
        seed = seed * 1103515245u + 12345u;
        // Spots stay in the lower half, rows 180 to 359 for a height of 360. The height must be at
        // least 2, or the remainder would divide by 0.
        const int y = height / 2 + static_cast<int>(seed >> 8) % (height / 2);
        QRadialGradient leaf(x, y, 14);
        leaf.setColorAt(0, QColor(0x6A + i % 40, 0x8E, 0x3C + i % 30));
        // An alpha of 0 at the rim lets each spot fade into the ground without an outline.
        leaf.setColorAt(1, QColor(0x2E, 0x44, 0x22, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(leaf);
        p.drawEllipse(QPoint(x, y), 14, 14);
    }
    // The painter would otherwise still be active while Pixels reads the image, as the return
    // value is built before p is destroyed.
    p.end();
    return Pixels(image);
}

} // namespace

int EditorLineHeight() { return LineHeight(); }

// 26 + 28 = 54: rows above this hold the menu and tabs and stay put when the editor scrolls.
int EditorTextTop() { return kMenuHeight + kTabHeight; }

std::vector<std::uint32_t> Make(Kind kind, int width, int height)
{
    LoadFonts();
    switch (kind) {
    // The image from NewImage is a temporary that lives to the end of the full expression, so the
    // reference Editor returns is still valid while Pixels copies from it.
    case Kind::Editor: return Pixels(Editor(*NewImage(width, height, Qt::white), 0));
    case Kind::EditorScrolled: return Pixels(Editor(*NewImage(width, height, Qt::white), kScrollLines));
    case Kind::Terminal: return Pixels(Terminal(*NewImage(width, height, QColor(0x30, 0x0A, 0x24))));
    case Kind::WebPage: {
        const int photoWidth = 640;
        // Kept in a local because WebPage draws straight from its memory; 360 rows cover the 300
        // that WebPage can reach.
        const std::vector<std::uint32_t> photo = Photo(photoWidth, 360);
        return Pixels(WebPage(*NewImage(width, height, Qt::white), photo, photoWidth));
    }
    case Kind::Spreadsheet: return Pixels(Spreadsheet(*NewImage(width, height, Qt::white)));
    }
    // A kind the switch does not list gives an empty vector.
    return {};
}

const char* Name(Kind kind)
{
    switch (kind) {
    case Kind::Editor: return "editor";
    case Kind::Terminal: return "terminal";
    case Kind::WebPage: return "webpage";
    case Kind::Spreadsheet: return "spreadsheet";
    case Kind::EditorScrolled: return "editor_scrolled";
    }
    return "";
}

} // namespace DesktopScreen
