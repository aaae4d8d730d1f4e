/*
 * Turns the bytes of skin.json into tables and answers lookups by name from them. Load reads the
 * file and hands it to Parse, which fills a local store section by section and moves it over this
 * one only after all checks pass, so a bad skin leaves the tables in use untouched. Sections run
 * in order of dependency: colours, fonts and images before the icons and styles that refer to
 * them, and styles before the kind defaults. Pointers from Style, DrawItem and TextItemsInOrder
 * point into the tables and must not be kept across a successful load.
 */
#include "SkinStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>

// The renderer stays null for raster images, and DrawImage chooses its way of drawing by that.
struct SkinStore::ImageEntry {
    QString file;
    QPixmap pixmap;                          // natural size (raster, or the vector rendered once)
    std::shared_ptr<QSvgRenderer> renderer;  // vector images draw from this when scaled
};

namespace {

struct ItemTypeName {
    const char* name;
    SkinItemType type;
};

// A "type" string that is not in this table makes Parse reject the whole skin.
constexpr ItemTypeName kItemTypes[] = {
    {"text", SkinItemType::Text},
    {"link", SkinItemType::LinkText},
    {"hot", SkinItemType::HotText},
    {"image", SkinItemType::Image},
    {"status", SkinItemType::Status},
};

// Style fields that name a colour, with the member each one fills.
struct ColorField {
    const char* key;
    COLORREF SkinStyle::*member;
};

// Parse walks this table for each style, so a further colour field needs a member in SkinStyle and
// a row here. The flags hasBackground, hasBorder and hasHover are not covered by the table; Parse
// sets them by hand.
constexpr ColorField kColorFields[] = {
    {"background", &SkinStyle::background},
    {"border", &SkinStyle::border},
    {"text", &SkinStyle::text},
    {"hover", &SkinStyle::hoverBackground},
    {"pressed", &SkinStyle::pressedBackground},
    {"disabledText", &SkinStyle::disabledText},
    {"link", &SkinStyle::linkText},
    {"hot", &SkinStyle::hotText},
    {"selection", &SkinStyle::selection},
    {"selectionText", &SkinStyle::selectionText},
};

struct ImageField {
    const char* key;
    QString SkinStyle::*member;
};

constexpr ImageField kImageFields[] = {
    {"image", &SkinStyle::image},
    {"checked", &SkinStyle::checkedImage},
    {"unchecked", &SkinStyle::uncheckedImage},
};

// Limits how far a style may stand from "default". It also ends a circle of bases, such as a style
// that names itself, which would otherwise never reach "default".
constexpr int kMaxBaseDepth = 8;

// Accepts exactly "#" and six hex digits and leaves color untouched on failure. "#1E90FF" is read
// as 0x1E90FF, and the shifts split it into red 0x1E, green 0x90 and blue 0xFF before RGB packs
// them in COLORREF order.
bool ParseHexColor(const QString& text, COLORREF& color)
{
    if (text.size() != 7 || !text.startsWith(u'#'))
        return false;
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    color = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
}

} // namespace

// The store is created empty on the first call. Until a load succeeds, Style and DrawItem answer
// null for every name.
SkinStore& SkinStore::Current()
{
    static SkinStore store;
    return store;
}

SkinStore::SkinStore() = default;
SkinStore::~SkinStore() = default;

QString SkinStore::Canonical(const QString& imageName)
{
    // "#name" asks for the image with its state frames; our images carry one look.
    return imageName.startsWith(u'#') ? imageName.mid(1) : imageName;
}

// The root is used twice: to find skin.json here, and in Parse as the prefix of each image path.
bool SkinStore::Load(const QString& root)
{
    QFile file(root + QStringLiteral("/skin.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no skin.json in %1").arg(root);
        return false;
    }
    return Parse(file.readAll(), root);
}

bool SkinStore::Parse(const QByteArray& json, const QString& root)
{
    SkinStore loaded;
    // Writes to this store's error, not to the local one's, since the local store is dropped on
    // failure. It returns false so that a check can report and leave in one statement.
    auto fail = [this](const QString& why) {
        m_error = why;
        return false;
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(QStringLiteral("skin.json: %1").arg(parseError.errorString()));
    const QJsonObject top = document.object();

    // A missing section reads as an empty object and is accepted here. The one thing a skin cannot
    // do without is the style "default", checked further down.
    const QJsonObject colors = top.value(u"colors").toObject();
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        COLORREF color = 0;
        if (!ParseHexColor(it.value().toString(), color))
            return fail(QStringLiteral("colour %1: not #RRGGBB").arg(it.key()));
        loaded.m_colors.insert(it.key(), color);
    }

    const QJsonObject fonts = top.value(u"fonts").toObject();
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        const QJsonObject fields = it.value().toObject();
        QStringList families;
        for (const QJsonValue& family : fields.value(u"families").toArray())
            families << family.toString();
        // A missing or non-numeric size reads as 0 and is refused by the next check, which lets
        // through 1 to 200 pixels.
        const int pixelSize = fields.value(u"pixelSize").toInt();
        if (families.isEmpty() || pixelSize <= 0 || pixelSize > 200)
            return fail(QStringLiteral("font %1: needs families and a pixel size").arg(it.key()));
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(pixelSize);
        font.setBold(fields.value(u"bold").toBool());
        font.setUnderline(fields.value(u"underline").toBool());
        loaded.m_fonts.insert(it.key(), font);
    }

    const QJsonObject images = top.value(u"images").toObject();
    for (auto it = images.begin(); it != images.end(); ++it) {
        auto entry = std::make_shared<ImageEntry>();
        entry->file = root + u'/' + it.value().toString();
        if (entry->file.endsWith(QStringLiteral(".svg"))) {
            entry->renderer = std::make_shared<QSvgRenderer>(entry->file);
            if (!entry->renderer->isValid())
                return fail(QStringLiteral("image %1: %2 is no valid SVG").arg(it.key(), entry->file));
            // The vector is rendered once at its own default size, so Image can hand out a pixmap
            // and callers can ask for a natural size as they do with raster images.
            const QSize size = entry->renderer->defaultSize();
            QPixmap pixmap(size);
            // A new pixmap has undefined contents, so it must be cleared before the image is drawn
            // over it.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            entry->renderer->render(&painter);
            // Painting has to be finished before the pixmap is copied into the entry.
            painter.end();
            entry->pixmap = pixmap;
        } else if (!entry->pixmap.load(entry->file)) {
            return fail(QStringLiteral("image %1: cannot read %2").arg(it.key(), entry->file));
        }
        loaded.m_images.insert(it.key(), entry);
    }

    const QJsonObject icons = top.value(u"icons").toObject();
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        const QString image = it.value().toString();
        if (!loaded.m_images.contains(image))
            return fail(QStringLiteral("icon %1: unknown image %2").arg(it.key(), image));
        loaded.m_icons.insert(it.key(), image);
    }

    const QJsonArray drawItems = top.value(u"drawItems").toArray();
    for (int i = 0; i < drawItems.size(); ++i) {
        const QJsonObject fields = drawItems.at(i).toObject();
        SkinDrawItem item;
        item.name = fields.value(u"name").toString();
        // The position in the JSON array is the item's rank: of two text items with values, the
        // one listed earlier is shown.
        item.order = i;
        const QString type = fields.value(u"type").toString();
        bool known = false;
        for (const ItemTypeName& entry : kItemTypes) {
            if (type == QLatin1String(entry.name)) {
                item.type = entry.type;
                known = true;
            }
        }
        // Read for items of every type, though only status items give the list a meaning.
        for (const QJsonValue& value : fields.value(u"pressed").toArray())
            item.pressedValues << value.toString();
        if (item.name.isEmpty() || !known)
            return fail(QStringLiteral("draw item %1: needs a name and a known type").arg(i));
        loaded.m_drawItems.insert(item.name, item);
    }

    // Styles may name a base style; every style without one builds on "default".
    const QJsonObject styles = top.value(u"styles").toObject();
    if (!styles.contains(u"default"))
        return fail(QStringLiteral("no style \"default\""));
    // Each style is flattened here, so painting never has to follow bases. The chain is collected
    // from the style up to "default" and prepended step by step, which leaves "default" first and
    // the style itself last.
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        QList<QJsonObject> chain;
        QString name = it.key();
        // For a style "a" based on "b", depth 0 takes a, depth 1 takes b, and depth 2 takes
        // "default" and stops. "default" may be found at depth 8 at the latest, so at most eight
        // styles can stand before it.
        for (int depth = 0; depth <= kMaxBaseDepth; ++depth) {
            if (!styles.contains(name))
                return fail(QStringLiteral("style %1: unknown base %2").arg(it.key(), name));
            const QJsonObject fields = styles.value(name).toObject();
            chain.prepend(fields);
            if (name == QLatin1String("default"))
                break;
            name = fields.value(u"base").toString(QStringLiteral("default"));
            if (depth == kMaxBaseDepth)
                return fail(QStringLiteral("style %1: base chain too long").arg(it.key()));
        }
        SkinStyle style;
        style.name = it.key();
        // Applied from "default" downwards, so a later, more specific style overwrites what its
        // bases set, and a field it leaves out is inherited.
        for (const QJsonObject& fields : chain) {
            for (const ColorField& field : kColorFields) {
                const QString reference = fields.value(QLatin1String(field.key)).toString();
                // Both cases keep the inherited colour value; what "none" means for background,
                // border and hover is settled after this loop.
                if (reference.isEmpty() || reference == QLatin1String("none"))
                    continue;
                COLORREF color = 0;
                // Names from the colour table win; only a reference that is not in the table is
                // tried as a literal #RRGGBB.
                if (loaded.m_colors.contains(reference))
                    color = loaded.m_colors.value(reference);
                else if (!ParseHexColor(reference, color))
                    return fail(QStringLiteral("style %1: unknown colour %2").arg(it.key(), reference));
                style.*field.member = color;
                if (field.member == &SkinStyle::background)
                    style.hasBackground = true;
                if (field.member == &SkinStyle::border)
                    style.hasBorder = true;
            }
            // "none" clears what a base set.
            if (fields.value(u"background").toString() == QLatin1String("none"))
                style.hasBackground = false;
            if (fields.value(u"border").toString() == QLatin1String("none"))
                style.hasBorder = false;
            // Tested by presence, so a derived style can switch the hover look back on by naming a
            // colour after its base said "none". Without the key the base's choice stands.
            if (fields.contains(u"hover"))
                style.hasHover = fields.value(u"hover").toString() != QLatin1String("none");
            for (const ImageField& field : kImageFields) {
                const QString image = fields.value(QLatin1String(field.key)).toString();
                if (image.isEmpty())
                    continue;
                // The check drops a leading "#", but the name is stored as written; FindImage
                // drops the mark again at each lookup.
                if (!loaded.m_images.contains(Canonical(image)))
                    return fail(QStringLiteral("style %1: unknown image %2").arg(it.key(), image));
                style.*field.member = image;
            }
            const QString font = fields.value(u"font").toString();
            if (!font.isEmpty()) {
                if (!loaded.m_fonts.contains(font))
                    return fail(QStringLiteral("style %1: unknown font %2").arg(it.key(), font));
                style.font = font;
            }
            // Tested by presence rather than by value, so a style can set a radius of 0 over a
            // rounded base.
            if (fields.contains(u"radius"))
                style.radius = fields.value(u"radius").toInt();
            if (fields.contains(u"kind"))
                style.kind = fields.value(u"kind").toInt();
        }
        loaded.m_styles.insert(style.name, style);
    }

    const QJsonObject kinds = top.value(u"kinds").toObject();
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        // JSON keys are strings, so the kind number is parsed from the key: "103" becomes the kind
        // 103. KnowsKind answers from this table, so a kind left out here is unknown to the skin.
        bool ok = false;
        const int kind = it.key().toInt(&ok);
        const QString style = it.value().toString();
        if (!ok || !loaded.m_styles.contains(style))
            return fail(QStringLiteral("kind %1: unknown default style %2").arg(it.key(), style));
        loaded.m_kindDefaults.insert(kind, style);
    }

    // Nothing can fail from here on. The move replaces the error text together with the tables, so
    // a message left by an earlier failed load disappears.
    loaded.m_error.clear();
    *this = std::move(loaded);
    return true;
}

// An unknown name gives a default-constructed QFont, which is the application's font.
QFont SkinStore::Font(const QString& name) const
{
    auto found = m_fonts.find(name);
    return found == m_fonts.end() ? QFont() : *found;
}

const SkinStore::ImageEntry* SkinStore::FindImage(const QString& name) const
{
    auto found = m_images.find(Canonical(name));
    return found == m_images.end() ? nullptr : found->get();
}

bool SkinStore::HasImage(const QString& name) const
{
    return FindImage(name) != nullptr;
}

QPixmap SkinStore::Image(const QString& name) const
{
    const ImageEntry* entry = FindImage(name);
    return entry ? entry->pixmap : QPixmap();
}

// Fills the target exactly and does not keep the image's proportions, so a caller that cares must
// size the target first, as SkinWindow::PaintButton does.
bool SkinStore::DrawImage(const QString& name, QPainter& painter, const QRectF& target) const
{
    const ImageEntry* entry = FindImage(name);
    if (!entry)
        return false;
    if (entry->renderer)
        entry->renderer->render(&painter, target);
    else
        painter.drawPixmap(target, entry->pixmap, QRectF(entry->pixmap.rect()));
    return true;
}

const SkinStyle* SkinStore::Style(const QString& name) const
{
    auto found = m_styles.find(name);
    return found == m_styles.end() ? nullptr : &*found;
}

const SkinDrawItem* SkinStore::DrawItem(const QString& name) const
{
    auto found = m_drawItems.find(name);
    return found == m_drawItems.end() ? nullptr : &*found;
}

// Gathers all three text types, plain, link and hot. The button painter and the text query both
// rely on this order to agree on which item is shown.
QList<const SkinDrawItem*> SkinStore::TextItemsInOrder() const
{
    QList<const SkinDrawItem*> items;
    for (const SkinDrawItem& item : m_drawItems) {
        if (item.type != SkinItemType::Image && item.type != SkinItemType::Status)
            items << &item;
    }
    // The hash yields its items in no fixed order, so the rank from skin.json has to be restored.
    std::sort(items.begin(), items.end(), [](const SkinDrawItem* a, const SkinDrawItem* b) { return a->order < b->order; });
    return items;
}

QStringList SkinStore::ImageNames() const
{
    return m_images.keys();
}
