#pragma once
// The media client as the program gets it: libProxy.so loaded by dlopen from
// the build's bin folder and GetRtmpClient called. Each test gets a fresh
// recording sink; at the end the client is closed and the sink removed, so no
// event of one test reaches the next.

#include "RecordingSink.h"
#include "RtmpClient.h"
#include "TestParticipant.h" // CallParameters

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

class MediaClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The join map for a meeting on host:port.
    static ConnectInfo Info(const std::string& host, uint16_t port, const std::string& meetingId = "42",
                            const std::string& nickname = "Ann");
    // Connects and waits for the status; returns its code.
    std::string ConnectAndWait(const ConnectInfo& info, const AMFVariant& connectObject = {});
    // Waits until the client has handled everything asked of it so far: a
    // connection attempt where nothing listens, reported as failed, comes
    // after all of it. (It also re-arms the closed-connection event.)
    void Settle();

    CRtmpClient* m_client = nullptr;
    std::unique_ptr<RecordingSink> m_sink;
};
