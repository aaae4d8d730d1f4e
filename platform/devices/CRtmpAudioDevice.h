#pragma once
// The microphones and speakers of the media client: ALSA's PCM devices,
// named by their ALSA names, the first of each list selected at the start.
// Also the speaker test. Any thread may call the operations.

#include "AlsaDeviceList.h"
#include "SpeakerTest.h"

#include <mutex>
#include <string>
#include <vector>

class CRtmpAudioDevice
{
public:
    CRtmpAudioDevice();
    // Fixed lists, for a device object over known devices.
    CRtmpAudioDevice(std::vector<AlsaDevice> inputs, std::vector<AlsaDevice> outputs);
    virtual ~CRtmpAudioDevice();
    CRtmpAudioDevice(const CRtmpAudioDevice&) = delete;
    CRtmpAudioDevice& operator=(const CRtmpAudioDevice&) = delete;

    virtual int GetInputCount() const;
    virtual int GetOutputCount() const;
    // "" for an index outside the list.
    virtual std::string GetInputName(int index) const;
    virtual std::string GetOutputName(int index) const;
    virtual std::vector<std::string> GetInputList() const;
    virtual std::vector<std::string> GetOutputList() const;

    // Select by exact name; false (selection kept) for a name not listed.
    virtual bool SelectInput(const std::string& name);
    virtual bool SelectOutput(const std::string& name);
    // "" when the list is empty.
    virtual std::string GetCurrentInputName() const;
    virtual std::string GetCurrentOutputName() const;
    // -1 when the list is empty.
    virtual int GetCurrentInputIndex() const;
    virtual int GetCurrentOutputIndex() const;

    virtual void SetAgc(bool on);
    virtual void SetAec(bool on);
    virtual bool GetAgc() const;
    virtual bool GetAec() const;

    // Playback volume 0-100 (values outside clamped); 80 at the start.
    virtual int GetVolume() const;
    virtual void SetVolume(int volume);
    // A muted microphone sends silence; a muted speaker plays none.
    virtual void MuteMicrophone(bool mute);
    virtual void MuteSpeaker(bool mute);
    virtual bool IsMicrophoneMuted() const;
    virtual bool IsSpeakerMuted() const;

    // Plays the test tone on the current speaker and returns at once; false
    // while a tone still plays or when there is no speaker.
    virtual bool PlayTestSound(SpeakerTest::Finished finished = {});
    SpeakerTest& TestSound() { return m_speakerTest; }

private:
    static std::vector<std::string> Names(const std::vector<AlsaDevice>& devices);

    mutable std::mutex m_mutex;
    std::vector<AlsaDevice> m_inputs;
    std::vector<AlsaDevice> m_outputs;
    int m_input = 0;
    int m_output = 0;
    bool m_agc = true;
    bool m_aec = true;
    int m_volume = 80;
    bool m_microphoneMuted = false;
    bool m_speakerMuted = false;
    SpeakerTest m_speakerTest;
};
