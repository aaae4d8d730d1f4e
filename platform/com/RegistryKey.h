#pragma once
// One key of the component registry: named values (text or number) and named
// subkeys. Names compare without regard to letter case, as Windows keys do.
// Paths separate keys with '/' or '\'.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <map>

struct RegistryNameLess
{
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

class RegistryKey
{
public:
    using ValueMap = std::map<QString, QJsonValue, RegistryNameLess>;
    using KeyMap = std::map<QString, RegistryKey, RegistryNameLess>;

    // The value of the key itself has the empty name.
    void SetValue(const QString& name, const QJsonValue& value);
    QJsonValue Value(const QString& name) const; // Undefined when missing
    bool RemoveValue(const QString& name);

    // The subkey at a relative path; null when a part is missing.
    RegistryKey* Find(const QString& path);
    const RegistryKey* Find(const QString& path) const;
    // The subkey at a relative path, made on the way.
    RegistryKey& Create(const QString& path);
    // Removes the subkey at the path with everything below it.
    bool Remove(const QString& path);

    const ValueMap& Values() const { return m_values; }
    const KeyMap& Subkeys() const { return m_subkeys; }
    bool Empty() const { return m_values.empty() && m_subkeys.empty(); }

    // {"values": {...}, "keys": {...}}; only text and number values are kept.
    QJsonObject ToJson() const;
    // False when the object is not of that form; the key is then left empty.
    bool FromJson(const QJsonObject& object);

private:
    ValueMap m_values;
    KeyMap m_subkeys;
};
