/*
 * Holds a tree of registry keys in nested case-insensitive maps and turns it into JSON and back.
 * Every path operation goes through PathParts, so lookup, creation and removal agree on what a
 * path means. Reading is strict: ReadKey descends recursively and the first malformed member fails
 * the whole load, after which FromJson leaves the key empty.
 */
#include "RegistryKey.h"

#include <QStringList>

namespace {

QStringList PathParts(const QString& path)
{
    // Leading, trailing and doubled separators vanish, so "\CLSID//X/" gives CLSID and X. An empty
    // path gives no parts and so means the key itself.
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool Storable(const QJsonValue& value)
{
    return value.isString() || value.isDouble();
}

constexpr int kMaxDepth = 64; // deeper files are damaged, not registries

bool ReadKey(RegistryKey& key, const QJsonObject& object, int depth);

} // namespace

void RegistryKey::SetValue(const QString& name, const QJsonValue& value)
{
    // A value of another type is ignored without notice, and a value already stored under the name
    // stays.
    if (Storable(value))
        m_values[name] = value;
}

QJsonValue RegistryKey::Value(const QString& name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? QJsonValue(QJsonValue::Undefined) : it->second;
}

bool RegistryKey::RemoveValue(const QString& name)
{
    return m_values.erase(name) > 0;
}

RegistryKey* RegistryKey::Find(const QString& path)
{
    RegistryKey* key = this;
    for (const QString& part : PathParts(path)) {
        const auto it = key->m_subkeys.find(part);
        if (it == key->m_subkeys.end())
            return nullptr;
        key = &it->second;
    }
    return key;
}

const RegistryKey* RegistryKey::Find(const QString& path) const
{
    // Casting const away is sound because the other overload only walks the maps and changes
    // nothing.
    return const_cast<RegistryKey*>(this)->Find(path);
}

RegistryKey& RegistryKey::Create(const QString& path)
{
    RegistryKey* key = this;
    // Indexing makes a missing subkey and returns an existing one untouched. Map nodes do not
    // move, so the returned reference survives later insertions.
    for (const QString& part : PathParts(path))
        key = &key->m_subkeys[part];
    return *key;
}

bool RegistryKey::Remove(const QString& path)
{
    QStringList parts = PathParts(path);
    // An empty path means this key, which cannot be erased from here because a key does not know
    // its parent.
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    RegistryKey* parent = Find(parts.join(QLatin1Char('/')));
    return parent && parent->m_subkeys.erase(last) > 0;
}

QJsonObject RegistryKey::ToJson() const
{
    QJsonObject values;
    for (const auto& [name, value] : m_values)
        values.insert(name, value);
    QJsonObject keys;
    for (const auto& [name, key] : m_subkeys)
        keys.insert(name, key.ToJson());
    QJsonObject object;
    // Empty sections are left out, so a key without values and subkeys becomes {}, which FromJson
    // accepts.
    if (!values.isEmpty())
        object.insert(QStringLiteral("values"), values);
    if (!keys.isEmpty())
        object.insert(QStringLiteral("keys"), keys);
    return object;
}

bool RegistryKey::FromJson(const QJsonObject& object)
{
    *this = RegistryKey();
    // A failed read may have filled part of the tree, so it is cleared again.
    if (!ReadKey(*this, object, 0)) {
        *this = RegistryKey();
        return false;
    }
    return true;
}

namespace {

bool ReadKey(RegistryKey& key, const QJsonObject& object, int depth)
{
    // The root has depth 0, so 64 levels of subkeys pass and a 65th fails; this bounds the
    // recursion.
    if (depth > kMaxDepth)
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return false;
        const QJsonObject members = it.value().toObject();
        if (it.key() == QLatin1String("values")) {
            for (auto v = members.begin(); v != members.end(); ++v) {
                if (!Storable(v.value()))
                    return false;
                key.SetValue(v.key(), v.value());
            }
        } else if (it.key() == QLatin1String("keys")) {
            for (auto k = members.begin(); k != members.end(); ++k) {
                const QString& name = k.key();
                // Create would split a name with a separator into several keys and resolve an
                // empty one to this key, so both are refused.
                if (!k.value().isObject() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
                    name.contains(QLatin1Char('\\')))
                    return false;
                if (!ReadKey(key.Create(k.key()), k.value().toObject(), depth + 1))
                    return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace
