/*
 * Holds picture controls under integer keys that the object characters' formats carry. Qt's text
 * layout asks for an object's size and later has it drawn; both calls look the control up by that
 * key and then ask it for the interface they need. A missing control or interface gives an empty
 * size and draws nothing.
 */
#include "ChatPictureObjects.h"

#include "Himetric.h"
#include "OleInterfaces.h"

#include <QPainter>

ChatPictureObjects::ChatPictureObjects(QObject* parent) : QObject(parent) {}

ChatPictureObjects::~ChatPictureObjects() = default;

int ChatPictureObjects::Add(ComPtr<IFerloObject> control)
{
    // Keys count up and are not reused after KeepOnly. They start at 1, so a format without the
    // property, which reads as 0, finds no control.
    const int key = m_nextKey++;
    m_controls.emplace(key, std::move(control));
    return key;
}

IFerloObject* ChatPictureObjects::Find(int key) const
{
    const auto found = m_controls.find(key);
    return found == m_controls.end() ? nullptr : found->second.Get();
}

void ChatPictureObjects::KeepOnly(const std::set<int>& alive)
{
    std::erase_if(m_controls, [&](const auto& entry) { return !alive.contains(entry.first); });
}

std::vector<int> ChatPictureObjects::Keys() const
{
    std::vector<int> keys;
    for (const auto& [key, control] : m_controls)
        keys.push_back(key);
    return keys;
}

QSizeF ChatPictureObjects::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    IFerloObject* control = Find(format.intProperty(kObjectKey));
    ComPtr<IOleObject> object;
    if (!control || control->QueryInterface(IID_IOleObject, object.AsOut()) != S_OK || !object)
        return {};
    // The extent is in HIMETRIC units and is turned into pixels with the screen's resolution for
    // each axis.
    SIZEL extent{};
    if (object->GetExtent(DVASPECT_CONTENT, &extent) != S_OK)
        return {};
    const LogicalDpi dpi = ScreenLogicalDpi();
    return QSizeF(PixelsFromHimetric(extent.cx, dpi.x), PixelsFromHimetric(extent.cy, dpi.y));
}

void ChatPictureObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                    const QTextFormat& format)
{
    IFerloObject* control = Find(format.intProperty(kObjectKey));
    ComPtr<IViewObject> view;
    if (!control || control->QueryInterface(IID_IViewObject, view.AsOut()) != S_OK || !view)
        return;
    const QRect bounds = rect.toAlignedRect();
    // QRect's right and bottom are inclusive, RECT's are not: left 10 and width 20 give right()
    // 29, so 30 here.
    const RECT area{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    view->Draw(DVASPECT_CONTENT, painter, &area);
}
