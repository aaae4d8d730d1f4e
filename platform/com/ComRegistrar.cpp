/*
 * Writes and removes the registry entries of a COM server. Register fills in the placeholders of
 * all rows and only then updates the registry, RegisterInprocServer builds the rows for a library
 * server and hands them to Register, and UnregisterInprocServer removes the class key. The
 * library's path is found from an address inside it.
 */
#include "ComRegistrar.h"

#include <QFileInfo>

#include <dlfcn.h>

QString ComRegistrar::ModulePath(const void* addressInModule)
{
    Dl_info info{};
    if (!addressInModule || dladdr(addressInModule, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return QString();
    // Resolves links and relative parts to an absolute path. The result is empty when the file
    // does not exist, which Register treats as a failure.
    const QString canonical = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    return canonical;
}

HRESULT ComRegistrar::Register(std::span<const RegistrarRow> rows, REFCLSID clsid, const void* addressInModule,
                               ComRegistry registry)
{
    const QString clsidText = QString::fromStdString(GuidToString(clsid));
    QString module;
    // The module path is looked up only when a row needs it and then reused. ok is only ever set
    // to false, so one row that cannot be filled in fails the whole call.
    auto expand = [&](const char* text, bool& ok) {
        QString result = QString::fromUtf8(text);
        result.replace(QStringLiteral("%CLSID%"), clsidText);
        if (result.contains(QStringLiteral("%MODULE%"))) {
            if (module.isEmpty())
                module = ModulePath(addressInModule);
            if (module.isEmpty())
                ok = false;
            result.replace(QStringLiteral("%MODULE%"), module);
        }
        return result;
    };
    // Expand everything first, so a missing module path changes nothing.
    struct Expanded
    {
        QString key, valueName, value;
        bool hasValue;
    };
    std::vector<Expanded> expanded;
    bool ok = true;
    for (const RegistrarRow& row : rows) {
        // A null value name means the row only creates its key, while an empty one names the key's
        // default value.
        Expanded e{expand(row.key, ok), QString(), QString(), row.valueName != nullptr};
        if (e.hasValue) {
            e.valueName = QString::fromUtf8(row.valueName);
            // A null value is stored as an empty string. Placeholders are replaced in keys and
            // values but not in value names.
            e.value = expand(row.value ? row.value : "", ok);
        }
        expanded.push_back(std::move(e));
    }
    if (!ok)
        return SELFREG_E_CLASS;
    return registry.Update([&](RegistryKey& root) {
        for (const Expanded& e : expanded) {
            RegistryKey& key = root.Create(e.key);
            if (e.hasValue)
                key.SetValue(e.valueName, e.value);
        }
    });
}

HRESULT ComRegistrar::RegisterInprocServer(REFCLSID clsid, const QString& name, const QString& threadingModel,
                                           const void* addressInModule, ComRegistry registry)
{
    // The rows hold bare pointers into these arrays, so both must live until Register returns.
    const QByteArray nameUtf8 = name.toUtf8();
    const QByteArray modelUtf8 = threadingModel.toUtf8();
    const RegistrarRow rows[] = {
        {"CLSID/%CLSID%", "", nameUtf8.constData()},
        {"CLSID/%CLSID%/InprocServer32", "", "%MODULE%"},
        {"CLSID/%CLSID%/InprocServer32", "ThreadingModel", modelUtf8.constData()},
    };
    return Register(rows, clsid, addressInModule, std::move(registry));
}

HRESULT ComRegistrar::UnregisterInprocServer(REFCLSID clsid, ComRegistry registry)
{
    // This is the same key that "CLSID/%CLSID%" expands to on registration.
    const QString key = QStringLiteral("CLSID/") + QString::fromStdString(GuidToString(clsid));
    return registry.Update([&](RegistryKey& root) { root.Remove(key); });
}
