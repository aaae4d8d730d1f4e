#pragma once
// The pictures embedded in a chat box. Each is one object character
// (U+FFFC) in the text whose format names an animated-picture control made
// by class id; this handler sizes and draws the control where the text
// layout puts the character. The box owns it and, with it, every control.

#include "ComPtr.h"
#include "IFerloObject.h"

#include <QObject>
#include <QTextObjectInterface>

#include <map>
#include <set>

class ChatPictureObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 7;
    // Properties of the object character's format.
    static constexpr int kObjectKey = QTextFormat::UserProperty + 70;
    static constexpr int kUserValue = QTextFormat::UserProperty + 71;

    explicit ChatPictureObjects(QObject* parent = nullptr);
    ~ChatPictureObjects() override;

    // Keeps the control and returns the key its character's format names.
    int Add(ComPtr<IFerloObject> control);
    IFerloObject* Find(int key) const;
    // Releases every control whose key is not in `alive` (its character left the text).
    void KeepOnly(const std::set<int>& alive);
    size_t Count() const { return m_controls.size(); }
    std::vector<int> Keys() const;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    std::map<int, ComPtr<IFerloObject>> m_controls;
    int m_nextKey = 1;
};
