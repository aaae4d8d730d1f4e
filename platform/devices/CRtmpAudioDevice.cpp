/*
 * Holds the lists of ALSA inputs and outputs, the selected index in each, and the processing,
 * volume and mute settings. The lists are filled at construction and not changed afterwards, so an
 * index keeps its meaning for the object's life. Names are turned into indexes and back by two
 * helpers that take no lock, so the methods call them with m_mutex held. The settings are only
 * stored here, for other code to read through the getters. The speaker test is started outside the
 * lock.
 */
#include "CRtmpAudioDevice.h"

#include <algorithm>

namespace {

// Compares whole names, case included. Should two devices share a name, the first one is found and
// the later one cannot be selected by name.
int IndexOf(const std::vector<AlsaDevice>& devices, const std::string& name)
{
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const AlsaDevice& d) { return d.name == name; });
    return found == devices.end() ? -1 : static_cast<int>(found - devices.begin());
}

// The range check also covers an empty list: the selection is then still 0, 0 >= 0 holds, and the
// result is "".
std::string NameAt(const std::vector<AlsaDevice>& devices, int index)
{
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return {};
    return devices[static_cast<size_t>(index)].name;
}

} // namespace

CRtmpAudioDevice::CRtmpAudioDevice()
    : CRtmpAudioDevice(AlsaDeviceList::Inputs(), AlsaDeviceList::Outputs())
{
}

// The selections start at 0 without a look at the lists, so code that uses them must allow for an
// empty list.
CRtmpAudioDevice::CRtmpAudioDevice(std::vector<AlsaDevice> inputs, std::vector<AlsaDevice> outputs)
    : m_inputs(std::move(inputs))
    , m_outputs(std::move(outputs))
{
}

// Members are destroyed in reverse order of declaration, so m_speakerTest goes first, while the
// mutex and the lists still exist.
CRtmpAudioDevice::~CRtmpAudioDevice() = default;

// Takes no lock itself; the caller must hold m_mutex. The result is a copy that can be used after
// the lock is released.
std::vector<std::string> CRtmpAudioDevice::Names(const std::vector<AlsaDevice>& devices)
{
    std::vector<std::string> names;
    for (const AlsaDevice& device : devices)
        names.push_back(device.name);
    return names;
}

int CRtmpAudioDevice::GetInputCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_inputs.size());
}

int CRtmpAudioDevice::GetOutputCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_outputs.size());
}

std::string CRtmpAudioDevice::GetInputName(int index) const
{
    std::lock_guard lock(m_mutex);
    return NameAt(m_inputs, index);
}

std::string CRtmpAudioDevice::GetOutputName(int index) const
{
    std::lock_guard lock(m_mutex);
    return NameAt(m_outputs, index);
}

std::vector<std::string> CRtmpAudioDevice::GetInputList() const
{
    std::lock_guard lock(m_mutex);
    return Names(m_inputs);
}

std::vector<std::string> CRtmpAudioDevice::GetOutputList() const
{
    std::lock_guard lock(m_mutex);
    return Names(m_outputs);
}

bool CRtmpAudioDevice::SelectInput(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const int index = IndexOf(m_inputs, name);
    // The selection is written only after the name was found, so a failed call leaves the old
    // device selected and m_input within the list.
    if (index < 0)
        return false;
    m_input = index;
    return true;
}

bool CRtmpAudioDevice::SelectOutput(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const int index = IndexOf(m_outputs, name);
    if (index < 0)
        return false;
    m_output = index;
    return true;
}

std::string CRtmpAudioDevice::GetCurrentInputName() const
{
    std::lock_guard lock(m_mutex);
    return NameAt(m_inputs, m_input);
}

std::string CRtmpAudioDevice::GetCurrentOutputName() const
{
    std::lock_guard lock(m_mutex);
    return NameAt(m_outputs, m_output);
}

int CRtmpAudioDevice::GetCurrentInputIndex() const
{
    std::lock_guard lock(m_mutex);
    // m_input is 0 even when there are no devices, so the empty list has to be tested to give -1
    // and not a valid-looking index.
    return m_inputs.empty() ? -1 : m_input;
}

int CRtmpAudioDevice::GetCurrentOutputIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_outputs.empty() ? -1 : m_output;
}

void CRtmpAudioDevice::SetAgc(bool on)
{
    std::lock_guard lock(m_mutex);
    m_agc = on;
}

void CRtmpAudioDevice::SetAec(bool on)
{
    std::lock_guard lock(m_mutex);
    m_aec = on;
}

bool CRtmpAudioDevice::GetAgc() const
{
    std::lock_guard lock(m_mutex);
    return m_agc;
}

bool CRtmpAudioDevice::GetAec() const
{
    std::lock_guard lock(m_mutex);
    return m_aec;
}

int CRtmpAudioDevice::GetVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

void CRtmpAudioDevice::SetVolume(int volume)
{
    std::lock_guard lock(m_mutex);
    // 130 is stored as 100 and -5 as 0, so readers can rely on the range.
    m_volume = std::clamp(volume, 0, 100);
}

void CRtmpAudioDevice::MuteMicrophone(bool mute)
{
    std::lock_guard lock(m_mutex);
    // Kept apart from the other settings, as the speaker's flag is from m_volume, so unmuting
    // needs nothing restored.
    m_microphoneMuted = mute;
}

void CRtmpAudioDevice::MuteSpeaker(bool mute)
{
    std::lock_guard lock(m_mutex);
    m_speakerMuted = mute;
}

bool CRtmpAudioDevice::IsMicrophoneMuted() const
{
    std::lock_guard lock(m_mutex);
    return m_microphoneMuted;
}

bool CRtmpAudioDevice::IsSpeakerMuted() const
{
    std::lock_guard lock(m_mutex);
    return m_speakerMuted;
}

bool CRtmpAudioDevice::PlayTestSound(SpeakerTest::Finished finished)
{
    // GetCurrentOutputName takes and releases m_mutex by itself. Locking here as well would
    // deadlock, since std::mutex is not recursive, and holding it through Start would make other
    // callers wait. With no outputs the name passed on is "".
    const std::string speaker = GetCurrentOutputName();
    return m_speakerTest.Start(speaker, std::move(finished));
}
