#include "CMediaDevices.h"
#include "CameraControl.h"
#include "SerialPorts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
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

// A sysfs tty class as a machine shows it: its built-in UART, an absent
// port the 8250 driver registers anyway, USB and modem adapters, and ttys
// with no device behind them.
TEST(SerialPortNames, PortsAreTheMachinesOwnAsLinuxNamesThem) {
    char pattern[] = "/tmp/ttyclassXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const struct {
        const char* name;
        bool device;
        const char* type; // nullptr: no type file
    } entries[] = {
        {"tty1", false, nullptr},  {"console", false, nullptr}, {"ttyS0", true, "4"},  {"ttyS1", true, "0"},
        {"ttyS10", true, "4"},     {"ttyUSB1", true, nullptr},  {"ttyUSB0", true, nullptr}, {"ttyACM0", true, nullptr},
        {"ttyS2", true, "4"},      {"ptmx", false, nullptr},
    };
    for (const auto& entry : entries) {
        const std::string dir = root + "/" + entry.name;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        if (entry.device) ASSERT_EQ(mkdir((dir + "/device").c_str(), 0755), 0);
        if (entry.type) {
            FILE* type = fopen((dir + "/type").c_str(), "w");
            ASSERT_NE(type, nullptr);
            fputs(entry.type, type);
            fclose(type);
        }
    }
    const std::vector<std::string> listed = SerialPorts::List(root);
    EXPECT_EQ(listed, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyACM0", "/dev/ttyUSB0",
                                                "/dev/ttyUSB1"}));
    EXPECT_TRUE(SerialPorts::List(root + "/nothing").empty()) << "no sysfs: no ports, no failure";
    std::filesystem::remove_all(root);

    // Port N is the Nth port: a stored "COM1" opens the machine's first.
    for (int port = 1; port <= 6; ++port)
        EXPECT_EQ(SerialPorts::PathOf(port, listed), listed[static_cast<size_t>(port - 1)]) << port;
    EXPECT_EQ(SerialPorts::PathOf(8, listed), "/dev/ttyS7") << "past the ports the machine has: the conventional name";
    EXPECT_EQ(SerialPorts::Offered(listed), listed);
    EXPECT_TRUE(SerialPorts::Offered({}).empty());

    // The environment names a port for tests: it is offered and opened.
    setenv("TESSALY_CAMERA_PORT_2", "/dev/pts/7", 1);
    EXPECT_EQ(SerialPorts::PathOf(2, listed), "/dev/pts/7");
    EXPECT_EQ(SerialPorts::Offered({}), (std::vector<std::string>{"/dev/ttyS0", "/dev/pts/7"}));
    unsetenv("TESSALY_CAMERA_PORT_2");
    EXPECT_EQ(CameraControl::PortPath(1), SerialPorts::PathOf(1, SerialPorts::List())) << "camera control opens what is offered";
}
