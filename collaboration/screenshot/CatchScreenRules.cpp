/*
 * Works out the overlay's geometry, wording and file name from plain values, so the results can be
 * checked without showing a window. Nothing is remembered between calls: the caller passes the
 * state, colour and points in each time. The two long texts take their wording from one table
 * indexed by state and share the colour formatter, while the file name is built on the cleaned
 * display name. The language strings are read at the moment of each call.
 */
#include "CatchScreenRules.h"

#include "LanguageTexts.h"

#include <algorithm>

namespace {

struct StateTexts {
    CatchScreenRules::State state;
    const QString* first;
    const QString* second;
    // Null in the other rows, so it may be dereferenced only after checking for Selected.
    const QString* third; // only in the move text of a selection
};

const StateTexts& TextsOf(CatchScreenRules::State state)
{
    // The table keeps addresses, not copies: it is built once, yet a language string assigned
    // later still shows up in the next text.
    static const StateTexts kTexts[] = {
        {CatchScreenRules::State::None, &g_CatchScreen_Operate1_1, &g_CatchScreen_Operate1_2, nullptr},
        {CatchScreenRules::State::Dragging, &g_CatchScreen_Operate2_1, &g_CatchScreen_Operate2_2, nullptr},
        {CatchScreenRules::State::Selected, &g_CatchScreen_Operate3_1, &g_CatchScreen_Operate3_3, &g_CatchScreen_Operate3_5},
    };
    for (const StateTexts& texts : kTexts) {
        if (texts.state == state)
            return texts;
    }
    // A state without a row gets the None texts, so callers can use the reference unchecked.
    return kTexts[0];
}

} // namespace

CRectTracker::Rect CatchScreenRules::SelectionFromDrag(QPoint start, QPoint point)
{
    // Only the start moves by 4, so a drag from (100,100) to (104,104) is empty. Dragging up or
    // left leaves right below left or bottom below top; nothing is swapped here.
    return {start.x() + 4, start.y() + 4, point.x(), point.y()};
}

void CatchScreenRules::PlaceButtons(const CRectTracker::Rect& selection, int screenWidth, int screenHeight,
    CRectTracker::Rect* ok, CRectTracker::Rect* cancel)
{
    // On a 600 high screen, bottom 200 gives top 202, below the selection. Bottom 590 exceeds 575,
    // so the buttons move inside it, to 563. A bottom beyond 600 is measured from the screen
    // instead, giving 573.
    int top = selection.bottom + 2;
    if (selection.bottom > screenHeight)
        top = screenHeight - 27;
    else if (selection.bottom > screenHeight - 25)
        top = selection.bottom - 27;
    // The two 80 wide buttons and the gap of 2 need 162, so a selection ending at x 100 still puts
    // Cancel at 0 and OK at 82.
    const int right = std::min(std::max(selection.right, 162), screenWidth);
    *ok = {right - 80, top, right, top + 25};
    *cancel = {right - 162, top, right - 82, top + 25};
}

QStringList CatchScreenRules::SelectionBoxLines(const CRectTracker::Rect& selection, QPoint cursor)
{
    const CRectTracker::Rect r = selection.Normalised();
    auto pair = [](int a, int b) { return QStringLiteral("(%1,%2)").arg(a).arg(b); };
    return {g_CatchScreen_Top, pair(r.left, r.top), g_CatchScreen_Rectangle, pair(r.right - r.left, r.bottom - r.top),
            g_CatchScreen_Cursel, pair(cursor.x(), cursor.y())};
}

QString CatchScreenRules::ColourTriple(QRgb colour)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

QString CatchScreenRules::HintText(State state, QRgb colour)
{
    const StateTexts& texts = TextsOf(state);
    QString text = QStringLiteral("\n\n\n") + g_CatchScreen_Current_RGB + ColourTriple(colour) + u'\n';
    if (state == State::Selected)
        return text + QStringLiteral("\n ") + *texts.first + QStringLiteral("\n\n") + *texts.second;
    return text + QStringLiteral("\n\n\n") + *texts.first + QStringLiteral("\n\n\n\n") + *texts.second;
}

QString CatchScreenRules::MoveText(State state, QRgb colour)
{
    const StateTexts& texts = TextsOf(state);
    QString text = QStringLiteral("\n\n\n") + g_CatchScreen_Current_RGB + ColourTriple(colour) + u'\n';
    if (state == State::Selected)
        return text + QStringLiteral("\n ") + *texts.first + QStringLiteral("\n\n") + *texts.second + QStringLiteral("\n\n")
            + *texts.third;
    return text + u'\n' + *texts.first + QStringLiteral("\n\n") + *texts.second;
}

QString CatchScreenRules::SafeDisplayName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        // Format characters are invisible marks such as direction overrides, which could make a
        // name read differently from what it is.
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        safe.append(c);
    }
    // Runs after the separators are gone, because removing them can join dots: "..\..\etc" becomes
    // "....etc". One pass turns four dots into two, hence the loop.
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("."));
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    // Cutting here, before the ids are appended, keeps them whole however long the name is. The
    // result can be empty, and the file name is then digits only.
    return safe.left(64);
}

QString CatchScreenRules::PictureFileName(const QString& displayName, uint32_t userId, int transferId)
{
    return SafeDisplayName(displayName) + QString::number(userId) + QString::number(transferId) + QStringLiteral(".bmp");
}
