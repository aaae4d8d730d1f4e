#pragma once

#include "IShareViewer.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// A viewer connection that records what the host sends, slot by slot. The bytes
// arrive on host threads; the test thread takes them with TakeStream.
class FakeViewer final : public IShareViewer {
public:
    enum Slot { kVersion, kReserved, kHostInit, kHostInfo, kFlag, kUpdate, kReady, kScreenSize, kSlots };

    int SendVersion(int id, const char* b, int n) override { return Record(kVersion, id, b, n); }
    int Reserved(int id, const char* b, int n) override { return Record(kReserved, id, b, n); }
    int SendHostInit(int id, const char* b, int n) override { return Record(kHostInit, id, b, n); }
    int SendHostInfo(int id, const char* b, int n) override { return Record(kHostInfo, id, b, n); }
    int SendFullScreenFlag(int id, const char* b, int n) override { return Record(kFlag, id, b, n); }
    int SendUpdate(int id, const char* b, int n) override { return Record(kUpdate, id, b, n); }
    int SendScreenSize(int id, const char* b, int n) override { return Record(kScreenSize, id, b, n); }
    bool IsReady() override
    {
        const int call = ++m_nReadyCalls;
        return m_nNotReadyEvery == 0 || call % m_nNotReadyEvery != 0;
    }

    // IsReady answers false on every n-th call (0: always ready).
    void SetNotReadyEvery(int n) { m_nNotReadyEvery = n; }

    // Everything sent so far in order, as one stream, from the given offset on.
    std::string TakeStream()
    {
        std::lock_guard lock(m_mutex);
        std::string out = m_stream.substr(m_nTaken);
        m_nTaken = m_stream.size();
        return out;
    }
    std::vector<std::string> Sent(Slot slot)
    {
        std::lock_guard lock(m_mutex);
        return m_slots[slot];
    }
    int LastId(Slot slot)
    {
        std::lock_guard lock(m_mutex);
        return m_lastId[slot];
    }

private:
    int Record(Slot slot, int id, const char* bytes, int length)
    {
        std::lock_guard lock(m_mutex);
        m_slots[slot].emplace_back(bytes, std::size_t(length));
        m_lastId[slot] = id;
        m_stream.append(bytes, std::size_t(length));
        return length;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_slots[kSlots];
    int m_lastId[kSlots] = {};
    std::string m_stream;
    std::size_t m_nTaken = 0;
    std::atomic<int> m_nReadyCalls {0};
    std::atomic<int> m_nNotReadyEvery {0};
};
