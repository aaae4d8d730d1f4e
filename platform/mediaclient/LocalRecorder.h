#pragma once
// Local recording of the meeting: libWistan.so records the primary monitor
// into a file the user picked, with the meeting's sound (the played and the
// own, RecordingSound) pushed by a thread of this class every 20 ms, so the
// sound keeps step with the pictures' clock even while nobody speaks. The
// library is loaded on the first start and never unloaded (its device is
// process-wide).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class IRecordDevice;
class RecordingSound;

class LocalRecorder {
public:
    LocalRecorder() = default;
    ~LocalRecorder(); // Stop()
    LocalRecorder(const LocalRecorder&) = delete;
    LocalRecorder& operator=(const LocalRecorder&) = delete;

    // `fluency` is the frame rate (1..100), `clarity` the recorder's quality
    // code (1..12); `folder` must exist. False when the library, the display
    // or the recorder refuses; nothing runs then, and Refusal() says why.
    // Without `sound` the file holds pictures only.
    bool Start(int fluency, int clarity, const std::string& folder, const std::string& name,
               std::shared_ptr<RecordingSound> sound = nullptr);
    void Stop();
    bool IsRecording();
    // Why the last start refused ("" once one ran), also logged.
    std::string Refusal();

private:
    // The refusal's reason, kept and logged; false. m_mutex held.
    bool Refuse(std::string reason);
    void PushSound();
    void StopSound(); // m_mutex held

    std::mutex m_mutex;
    IRecordDevice* m_device = nullptr;
    bool m_recording = false;
    std::string m_refusal;

    std::shared_ptr<RecordingSound> m_sound;
    std::mutex m_soundMutex;
    std::condition_variable m_soundWake;
    bool m_soundStopping = false;
    std::thread m_soundThread;
};
