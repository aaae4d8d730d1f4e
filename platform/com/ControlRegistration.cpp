/*
 * Turns a control's description into registry rows for ComRegistrar, and takes the same top-level
 * keys out again. Register first builds strings it owns, then a second list of bare pointers into
 * them, and hands that list over in one call. Unregister needs no script and edits the tree
 * directly inside one ComRegistry::Update. Every pointer in the description must be set, while the
 * interface and verb lists may be empty.
 */
#include "ControlRegistration.h"

#include "ComRegistrar.h"

#include <string>
#include <vector>

namespace {

std::string Text(const GUID& guid)
{
    return GuidToString(guid);
}

} // namespace

HRESULT ControlRegistrar::Register(const ControlRegistration& c, const void* addressInModule, ComRegistry registry)
{
    // The rows point into this storage, which lives until the update is done.
    struct Row
    {
        std::string key, valueName, value;
        // Tells a key without a value from one whose own value is written: both have an empty
        // valueName here, but the script gives the first a null name.
        bool hasValue;
    };
    std::vector<Row> rows;
    auto value = [&](std::string key, std::string name, std::string text) {
        rows.push_back({std::move(key), std::move(name), std::move(text), true});
    };
    auto key = [&](std::string path) { rows.push_back({std::move(path), {}, {}, false}); };

    const std::string appId = Text(*c.appId);
    const std::string libId = Text(*c.libId);
    const std::string clsidKey = "CLSID/%CLSID%";
    value("AppID/" + appId, "", c.appName);
    value(std::string("AppID/") + c.moduleName, "AppID", appId);
    // With the ids Ferlo.FerloObject.1 and Ferlo.FerloObject this writes four rows: the class name
    // and the CLSID subkey of each id.
    for (const char* progId : {c.progId, c.versionIndependent}) {
        value(progId, "", c.className);
        value(std::string(progId) + "/CLSID", "", "%CLSID%");
    }
    value(std::string(c.versionIndependent) + "/CurVer", "", c.progId);
    value(clsidKey, "", c.className);
    value(clsidKey, "AppID", appId);
    value(clsidKey + "/ProgID", "", c.progId);
    value(clsidKey + "/VersionIndependentProgID", "", c.versionIndependent);
    key(clsidKey + "/Programmable");
    value(clsidKey + "/InprocServer32", "", "%MODULE%");
    value(clsidKey + "/InprocServer32", "ThreadingModel", "Apartment");
    key(clsidKey + "/Control");
    value(clsidKey + "/ToolboxBitmap32", "", "%MODULE%, 102");
    value(clsidKey + "/MiscStatus", "", "0");
    value(clsidKey + "/MiscStatus/1", "", std::to_string(c.miscStatus));
    value(clsidKey + "/TypeLib", "", libId);
    value(clsidKey + "/Version", "", c.libVersion);
    for (const ControlVerb& verb : c.verbs)
        value(clsidKey + "/Verb/" + verb.number, "", verb.text);
    value("TypeLib/" + libId + "/" + c.libVersion, "", c.libHelp);
    for (const ControlInterface& itf : c.interfaces) {
        const std::string itfKey = "Interface/" + Text(*itf.iid);
        value(itfKey, "", itf.name);
        value(itfKey + "/TypeLib", "", libId);
        value(itfKey + "/TypeLib", "Version", c.libVersion);
    }

    std::vector<RegistrarRow> script;
    script.reserve(rows.size());
    // Pointers are taken only now that rows has stopped growing: a reallocation moves the strings,
    // and short text kept inside the string object would move with it.
    for (const Row& row : rows)
        script.push_back({row.key.c_str(), row.hasValue ? row.valueName.c_str() : nullptr, row.value.c_str()});
    return ComRegistrar::Register(script, *c.clsid, addressInModule, std::move(registry));
}

HRESULT ControlRegistrar::Unregister(const ControlRegistration& c, ComRegistry registry)
{
    const QString appId = QString::fromStdString(Text(*c.appId));
    const QString libId = QString::fromStdString(Text(*c.libId));
    // A top-level key added to Register needs its own Remove here. The status returned is that of
    // the locked update alone.
    return registry.Update([&](RegistryKey& root) {
        root.Remove(QStringLiteral("CLSID/") + QString::fromStdString(Text(*c.clsid)));
        root.Remove(QString::fromUtf8(c.progId));
        root.Remove(QString::fromUtf8(c.versionIndependent));
        root.Remove(QStringLiteral("AppID/") + appId);
        root.Remove(QStringLiteral("AppID/") + QString::fromUtf8(c.moduleName));
        root.Remove(QStringLiteral("TypeLib/") + libId);
        for (const ControlInterface& itf : c.interfaces)
            root.Remove(QStringLiteral("Interface/") + QString::fromStdString(Text(*itf.iid)));
    });
}
