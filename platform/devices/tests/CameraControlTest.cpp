#include "CMediaDevices.h"
#include "CameraControl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

// Camera steering bytes, written to a pseudo-terminal standing in for the serial port.
namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) m_path = ptsname(m_master);
    }
    ~PseudoTerminal() {
        if (m_master >= 0) close(m_master);
    }
    const std::string& Path() const { return m_path; }
    // What arrived within the time (nothing more after the first bytes settle).
    std::vector<uint8_t> Read(int timeoutMs = 2000) {
        std::vector<uint8_t> bytes;
        pollfd p{m_master, POLLIN, 0};
        while (poll(&p, 1, bytes.empty() ? timeoutMs : 100) > 0) {
            uint8_t buffer[64];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

private:
    int m_master = -1;
    std::string m_path;
};

} // namespace

TEST(CameraControlBytes, OpenProtocolsSendTheirCommands) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    setenv("TESSALY_CAMERA_PORT_3", terminal.Path().c_str(), 1);
    struct Case {
        int protocol;
        int code;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {CameraControl::PelcoD, 1, {0xFF, 0x01, 0x00, 0x08, 0x00, 0x20, 0x29}},
        {CameraControl::PelcoD, 9, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {CameraControl::PelcoD, 4, {0xFF, 0x01, 0x00, 0x02, 0x20, 0x00, 0x23}},
        {CameraControl::PelcoD, 6, {0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21}},
        {CameraControl::PelcoD, 77, {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}, // unknown codes stop
        {CameraControl::PelcoP, 2, {0xA0, 0x00, 0x00, 0x10, 0x00, 0x20, 0xAF, 0x3F}},
        {CameraControl::PelcoP, 3, {0xA0, 0x00, 0x00, 0x04, 0x20, 0x00, 0xAF, 0x2B}},
        {CameraControl::SonyD70, 1, {0x81, 0x01, 0x06, 0x01, 0x08, 0x08, 0x03, 0x01, 0xFF}},
        {CameraControl::SonyD31, 5, {0x81, 0x01, 0x04, 0x07, 0x03, 0xFF}},
    };
    CMediaDevices devices(std::make_unique<CRtmpVideoDevice>("/nonexistent"), std::make_unique<CRtmpAudioDevice>(
                                                                                   std::vector<AlsaDevice>{}, std::vector<AlsaDevice>{}));
    for (const Case& c : cases) {
        ASSERT_TRUE(devices.OpenCameraControl(c.protocol, 3));
        EXPECT_TRUE(devices.MoveCamera(c.code));
        EXPECT_EQ(terminal.Read(), c.bytes) << "protocol " << c.protocol << " code " << c.code;
    }
    // Canon and ELMO: the port is opened and the choice kept, but no bytes go out.
    ASSERT_TRUE(devices.OpenCameraControl(CameraControl::Elmo, 3));
    EXPECT_FALSE(devices.MoveCamera(1));
    EXPECT_TRUE(terminal.Read(200).empty());
    devices.CloseCameraControl();
    EXPECT_FALSE(devices.MoveCamera(1)) << "closed";
    unsetenv("TESSALY_CAMERA_PORT_3");
}

TEST(CameraControlBytes, PortNumbersNameSerialDevices) {
    unsetenv("TESSALY_CAMERA_PORT_2");
    EXPECT_EQ(CameraControl::PortPath(1), "/dev/ttyS0");
    EXPECT_EQ(CameraControl::PortPath(8), "/dev/ttyS7");
    setenv("TESSALY_CAMERA_PORT_2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(CameraControl::PortPath(2), "/dev/ttyUSB0");
    unsetenv("TESSALY_CAMERA_PORT_2");
}
