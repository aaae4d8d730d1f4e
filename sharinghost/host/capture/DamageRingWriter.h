#pragma once

#include "DamageRingLayout.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// Stands in for the mirror driver: a thread of this process keeps a framebuffer
// copy of the screen current with XShm and records every XDamage rectangle as a
// type-12 record in the ring in front of it. The ring lives in a memfd, so no
// other process can reach it through a path; the file is sealed against shrinking.
class DamageRingWriter {
public:
    DamageRingWriter() = default;
    ~DamageRingWriter();
    DamageRingWriter(const DamageRingWriter&) = delete;
    DamageRingWriter& operator=(const DamageRingWriter&) = delete;

    // Sizes the ring for the screen, copies the whole screen in, records it, and
    // starts following the damage. False when the display, XDamage or the memfd fail.
    // onRecords runs on the writer's thread after each batch of records.
    bool Start(const std::string& display, std::function<void()> onRecords = nullptr);
    void Stop();

    int Fd() const { return m_nFd; }
    std::size_t Size() const { return m_nSize; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    // Records written so far (all types), for tests and the benchmark.
    std::uint64_t RecordsWritten() const { return m_nRecords; }

    // Appends a record after the last one (wrapping from 1999 to 1) and publishes it.
    static void WriteRecord(std::uint8_t* ring, const DamageRecord& record);

private:
    void Run(void* display, unsigned long damage, int damageEvent);

    int m_nFd = -1;
    std::uint8_t* m_pBase = nullptr;
    std::size_t m_nSize = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerPixel = 0;
    int m_nWakeFd = -1;
    std::atomic<bool> m_bQuit { false };
    std::atomic<std::uint64_t> m_nRecords { 0 };
    std::function<void()> m_onRecords;
    std::thread m_thread;
};
