/*
 * Turns a filter's static setup records into a tree of registry keys and removes that tree again.
 * Both operations build the same key from the class id through InstanceKey and make their changes
 * inside one ComRegistry Update call, whose result they return.
 */
#include "FilterMapper.h"

#include "MediaGuids.h"

namespace {

// A null pointer is written as the text of GUID_NULL, so optional ids in the setup records still
// yield a value.
QString GuidText(const GUID* guid)
{
    return QString::fromStdString(GuidToString(guid ? *guid : GUID_NULL));
}

} // namespace

// A class id gives Filter/{category}/Instance/{11111111-2222-3333-0404-050505050505}, for example.
QString FilterMapper::InstanceKey(REFCLSID clsid)
{
    return QStringLiteral("Filter/") + GuidText(&CLSID_LegacyAmFilterCategory) + QStringLiteral("/Instance/") +
           GuidText(&clsid);
}

HRESULT FilterMapper::RegisterFilter(const AMOVIESETUP_FILTER& filter, ComRegistry registry)
{
    // Checked before the registry is touched; a filter with no pins may leave lpPin null.
    if (!filter.clsID || (filter.nPins && !filter.lpPin))
        return E_POINTER;
    const QString key = InstanceKey(*filter.clsID);
    return registry.Update([&](RegistryKey& root) {
        root.Remove(key); // a new registration replaces the old pins
        RegistryKey& instance = root.Create(key);
        instance.SetValue(QStringLiteral("FriendlyName"), QString::fromUtf8(filter.strName ? filter.strName : ""));
        instance.SetValue(QStringLiteral("CLSID"), GuidText(filter.clsID));
        // Widened to 64 bits so that the unsigned 32-bit merit stays positive even with its top
        // bit set.
        instance.SetValue(QStringLiteral("Merit"), static_cast<qint64>(filter.dwMerit));
        for (unsigned p = 0; p < filter.nPins; ++p) {
            const AMOVIESETUP_PIN& pin = filter.lpPin[p];
            RegistryKey& pinKey = instance.Create(QStringLiteral("Pins/") + QString::fromUtf8(pin.strName));
            pinKey.SetValue(QStringLiteral("Rendered"), pin.bRendered ? 1 : 0);
            pinKey.SetValue(QStringLiteral("Output"), pin.bOutput ? 1 : 0);
            pinKey.SetValue(QStringLiteral("Zero"), pin.bZero ? 1 : 0);
            pinKey.SetValue(QStringLiteral("Many"), pin.bMany ? 1 : 0);
            pinKey.SetValue(QStringLiteral("ConnectsToFilter"), GuidText(pin.clsConnectsToFilter));
            pinKey.SetValue(QStringLiteral("ConnectsToPin"),
                            QString::fromUtf8(pin.strConnectsToPin ? pin.strConnectsToPin : ""));
            for (unsigned t = 0; t < pin.nMediaTypes; ++t) {
                // Types are keyed by their index, Types/0, Types/1 and so on, which keeps the
                // order of the setup table.
                RegistryKey& typeKey = pinKey.Create(QStringLiteral("Types/%1").arg(t));
                typeKey.SetValue(QStringLiteral("MajorType"), GuidText(pin.lpMediaType[t].clsMajorType));
                typeKey.SetValue(QStringLiteral("MinorType"), GuidText(pin.lpMediaType[t].clsMinorType));
            }
        }
    });
}

HRESULT FilterMapper::UnregisterFilter(REFCLSID clsid, ComRegistry registry)
{
    const QString key = InstanceKey(clsid);
    return registry.Update([&](RegistryKey& root) { root.Remove(key); });
}
