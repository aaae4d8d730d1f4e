#pragma once
// Local recording of the meeting: libWistan.so records the primary monitor
// into a file the user picked (pictures only for now: the played and own sound
// are not handed to the recorder yet). The library
// is loaded on the first start and never unloaded (its device is process-wide).

#include <mutex>
#include <string>

class IRecordDevice;

class LocalRecorder {
public:
    LocalRecorder() = default;
    ~LocalRecorder(); // Stop()
    LocalRecorder(const LocalRecorder&) = delete;
    LocalRecorder& operator=(const LocalRecorder&) = delete;

    // `fluency` is the frame rate (1..100), `clarity` the recorder's quality
    // code (1..12); `folder` must exist. False when the library, the display
    // or the recorder refuses; nothing runs then.
    bool Start(int fluency, int clarity, const std::string& folder, const std::string& name);
    void Stop();
    bool IsRecording();

private:
    std::mutex m_mutex;
    IRecordDevice* m_device = nullptr;
    bool m_recording = false;
};
