/*
 * Turns ALSA's device hints into the lists of microphones and speakers a user can choose from.
 * Both lists come from one walk over the hints, filtered by direction, and each call asks ALSA
 * anew because nothing is cached.
 */
#include "AlsaDeviceList.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// ALSA allocates the string and leaves freeing it to the caller; a missing hint becomes an empty
// string.
std::string TakeHint(void* hint, const char* id)
{
    char* value = snd_device_name_get_hint(hint, id);
    if (!value)
        return {};
    std::string text(value);
    std::free(value);
    return text;
}

// ioid "Input" or "Output"; a device without IOID works both ways.
std::vector<AlsaDevice> Devices(const char* direction)
{
    std::vector<AlsaDevice> devices;
    void** hints = nullptr;
    // When ALSA gives no hints, the list still gets its "null" entry below.
    if (snd_device_name_hint(-1, "pcm", &hints) == 0 && hints) {
        for (void** hint = hints; *hint; ++hint) {
            std::string name = TakeHint(*hint, "NAME");
            const std::string ioid = TakeHint(*hint, "IOID");
            if (name.empty() || (!ioid.empty() && ioid != direction))
                continue;
            std::string description = TakeHint(*hint, "DESC");
            description = description.substr(0, description.find('\n'));
            // The first entry of a name wins; later ones are dropped.
            const bool known = std::any_of(devices.begin(), devices.end(), [&](const AlsaDevice& d) { return d.name == name; });
            if (!known)
                devices.push_back({std::move(name), std::move(description)});
        }
        snd_device_name_free_hint(hints);
    }
    const bool hasNull = std::any_of(devices.begin(), devices.end(),
                                     [](const AlsaDevice& d) { return d.name == AlsaDeviceList::kNullDevice; });
    if (!hasNull)
        devices.push_back({AlsaDeviceList::kNullDevice, "Discard all samples (playback) or generate zero samples (capture)"});
    return devices;
}

} // namespace

std::vector<AlsaDevice> AlsaDeviceList::Inputs()
{
    // Added here and not in Devices, so the tone is not offered as an output.
    std::vector<AlsaDevice> inputs = Devices("Input");
    inputs.push_back({kTestTone, "A steady 1 kHz tone"});
    return inputs;
}
std::vector<AlsaDevice> AlsaDeviceList::Outputs() { return Devices("Output"); }
