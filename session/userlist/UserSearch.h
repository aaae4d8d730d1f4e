#pragma once

#include <QString>

// The participant list's search: a name matches when the text is empty, or
// when the name contains it, both lower-cased.
class UserSearch
{
public:
    explicit UserSearch(const QString& text) : m_text(text.toLower()) {}

    bool Matches(const QString& nickname) const;

private:
    QString m_text;
};
