#pragma once
// The loaded skin: named colours, fonts, images, styles and draw items, read
// from the skin resource's skin.json. Every reference inside the skin is
// checked at load, so a skin that loads answers every name it defines.

#include "Colorref.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QRectF;
class QSvgRenderer;

// A control look: colours are resolved values, images and fonts names.
struct SkinStyle {
    QString name;
    int kind = 0;               // the kind the style was made for (0: any)
    COLORREF background = 0;
    bool hasBackground = false;
    COLORREF border = 0;
    bool hasBorder = false;
    bool hasHover = true;       // "hover": "none" keeps a control flat under the mouse
    COLORREF text = 0;
    COLORREF hoverBackground = 0;
    COLORREF pressedBackground = 0;
    COLORREF disabledText = 0;
    COLORREF linkText = 0;      // "Link.text" and link cells
    COLORREF hotText = 0;       // "Red.Link.text"
    COLORREF selection = 0;
    COLORREF selectionText = 0;
    int radius = 0;
    QString font;
    QString image;              // drawn when no image draw item is set
    QString checkedImage;       // check boxes: ticked indicator
    QString uncheckedImage;
};

// What a draw item means to the painter.
enum class SkinItemType { Text, LinkText, HotText, Image, Status };

struct SkinDrawItem {
    QString name;
    SkinItemType type = SkinItemType::Text;
    int order = 0;              // text items: the first non-empty one in this order is shown
    QStringList pressedValues;  // status items: values that show the pressed look
};

class SkinStore
{
public:
    SkinStore();
    ~SkinStore();
    SkinStore(SkinStore&&) = default;
    SkinStore& operator=(SkinStore&&) = default;

    // The skin of the process (UI thread only).
    static SkinStore& Current();

    // Reads root + "/skin.json" and the images it names; on failure the
    // store is unchanged and error() says why.
    bool Load(const QString& root);
    // The same from skin.json's bytes; image files are still read under root.
    bool Parse(const QByteArray& json, const QString& root);
    QString Error() const { return m_error; }

    bool HasColor(const QString& name) const { return m_colors.contains(name); }
    COLORREF Color(const QString& name) const { return m_colors.value(name, 0); }
    bool HasFont(const QString& name) const { return m_fonts.contains(name); }
    QFont Font(const QString& name) const;
    bool HasImage(const QString& name) const;
    // The image at its natural size; a null pixmap for an unknown name.
    QPixmap Image(const QString& name) const;
    // Draws the image scaled into target (vector images stay sharp).
    bool DrawImage(const QString& name, QPainter& painter, const QRectF& target) const;
    bool HasIcon(const QString& name) const { return m_icons.contains(name); }
    QString IconImage(const QString& name) const { return m_icons.value(name); }
    const SkinStyle* Style(const QString& name) const;
    // The style a kind takes when the caller names none (or an unknown one).
    QString DefaultStyle(int kind) const { return m_kindDefaults.value(kind); }
    bool KnowsKind(int kind) const { return m_kindDefaults.contains(kind); }
    const SkinDrawItem* DrawItem(const QString& name) const;
    QList<const SkinDrawItem*> TextItemsInOrder() const;

    QStringList ColorNames() const { return m_colors.keys(); }
    QStringList StyleNames() const { return m_styles.keys(); }
    QStringList ImageNames() const;

private:
    struct ImageEntry;
    static QString Canonical(const QString& imageName);
    const ImageEntry* FindImage(const QString& name) const;

    QString m_error;
    QHash<QString, COLORREF> m_colors;
    QHash<QString, QFont> m_fonts;
    QHash<QString, std::shared_ptr<ImageEntry>> m_images;
    QHash<QString, QString> m_icons;
    QHash<QString, SkinStyle> m_styles;
    QHash<int, QString> m_kindDefaults;
    QHash<QString, SkinDrawItem> m_drawItems;
};
