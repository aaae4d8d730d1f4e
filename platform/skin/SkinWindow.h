#pragma once
// The skin of one window: its kind, style, draw items and self-paint flag.
// It is a child object of the window (it dies with it) and filters the
// window's paint events to draw the skinned look.

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;
class SkinStore;
struct SkinStyle;

class SkinWindow : public QObject
{
    Q_OBJECT
public:
    // The window's skin, created on first use; null for a null window.
    static SkinWindow* Of(QWidget* window, bool create);

    void Apply(const SkinStore& store, int kind, const QString& style);
    void Remove();

    int Kind() const { return m_kind; }
    QString StyleName() const { return m_style; }

    void SetItem(const SkinStore& store, const QString& item, const QString& value);
    QString Item(const QString& item) const { return m_items.value(item); }

    void SetSelfPaint(bool selfPaint) { m_selfPaint = selfPaint; }
    bool SelfPaint() const { return m_selfPaint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SkinWindow(QWidget* window);

    const SkinStyle* CurrentStyle() const;
    QString ShownText() const;
    QString ShownImage(const SkinStyle& style) const;
    void PaintBackground(QWidget* window, const SkinStyle& style);
    void PaintButton(QWidget* window, const SkinStyle& style);
    void PaintCheck(QWidget* window, const SkinStyle& style);
    void ApplyStyleSheet(QWidget* window, const SkinStyle& style);

    QWidget* m_window;
    int m_kind = 0;
    QString m_style;
    QHash<QString, QString> m_items;
    bool m_selfPaint = false;
    bool m_hover = false;
};
