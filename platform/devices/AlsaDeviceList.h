#pragma once
// ALSA's PCM devices of this machine, from snd_device_name_hint, split into
// inputs and outputs. "null" is always offered both ways, so a machine
// without a sound card still has one microphone and one speaker to choose;
// the inputs end with the generated "Test Tone" (AudioInput).

#include <string>
#include <vector>

struct AlsaDevice {
    std::string name;        // the PCM name snd_pcm_open takes ("default", "null", "hw:CARD=...")
    std::string description; // ALSA's description, first line; may be empty
};

class AlsaDeviceList
{
public:
    static constexpr const char* kNullDevice = "null";
    static constexpr const char* kTestTone = "Test Tone";

    static std::vector<AlsaDevice> Inputs();
    static std::vector<AlsaDevice> Outputs();
};
