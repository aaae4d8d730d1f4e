/*
 * Turns move codes into the bytes of a camera protocol and writes them to a serial port. Open sets
 * up the port and remembers the protocol, MoveCamera then has Command build the bytes and sends
 * them in one write, and Close ends it. The mutex guards the descriptor and the protocol as a
 * pair, while Command uses no object state and works without a port. No reply from the camera is
 * read.
 */
#include "CameraControl.h"

#include "SerialPorts.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr uint8_t kSpeed = 0x20;
constexpr uint8_t kViscaSpeed = 0x08;

// Pelco's command-2 bits and the axis whose speed byte moves.
struct PelcoMove {
    int code;
    uint8_t bits;
    // pan puts kSpeed in the fifth byte of a Pelco message and tilt in the sixth. Near and Far set
    // neither, so both speeds are 0.
    bool pan;
    bool tilt;
};
constexpr PelcoMove kPelcoMoves[] = {
    {CameraControl::Up, 0x08, false, true},  {CameraControl::Down, 0x10, false, true},
    {CameraControl::Left, 0x04, true, false}, {CameraControl::Right, 0x02, true, false},
    {CameraControl::Near, 0x20, false, false}, {CameraControl::Far, 0x40, false, false},
};

// Null is a normal result: Command then fills in zero bits and zero speeds, which is the Pelco
// stop. An unknown code thus stops the camera.
const PelcoMove* FindPelcoMove(int code)
{
    for (const PelcoMove& move : kPelcoMoves)
        if (move.code == code) return &move;
    return nullptr; // stop, and any code we do not know
}

speed_t BaudOf(int protocol)
{
    switch (protocol) {
    case CameraControl::PelcoD: return B2400;
    case CameraControl::PelcoP: return B4800;
    default: return B9600;
    }
}

} // namespace

CameraControl::~CameraControl() { Close(); }

std::string CameraControl::PortPath(int portNumber)
{
    return SerialPorts::PathOf(portNumber, SerialPorts::List());
}

bool CameraControl::Open(int protocol, int portNumber)
{
    // Has to come before the lock, because Close takes the same non-recursive mutex.
    Close();
    std::lock_guard lock(m_mutex);
    m_protocol = protocol;
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps the
    // open from waiting for a carrier signal.
    const int fd = ::open(PortPath(portNumber).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    // A path that is not a terminal fails here and is used as it is, without line settings.
    if (tcgetattr(fd, &tio) == 0) {
        // Raw mode matters because the commands are binary: the terminal layer must not translate
        // bytes. The lines below add one stop bit, no parity and no regard for modem lines.
        cfmakeraw(&tio);
        cfsetispeed(&tio, BaudOf(protocol));
        cfsetospeed(&tio, BaudOf(protocol));
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSTOPB | PARENB);
        tcsetattr(fd, TCSANOW, &tio);
    }
    m_fd = fd;
    return true;
}

void CameraControl::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_protocol = None;
}

bool CameraControl::MoveCamera(int code)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return false;
    const std::vector<uint8_t> bytes = Command(m_protocol, code);
    if (bytes.empty()) return false;
    // The port is non-blocking, so a write can be cut short or refused; either counts as false.
    return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::vector<uint8_t> CameraControl::Command(int protocol, int code)
{
    const PelcoMove* move = FindPelcoMove(code);
    switch (protocol) {
    case PelcoD: {
        std::vector<uint8_t> bytes = {0xFF, 0x01, 0x00, uint8_t(move ? move->bits : 0), uint8_t(move && move->pan ? kSpeed : 0),
                                      uint8_t(move && move->tilt ? kSpeed : 0), 0};
        // The checksum is the sum modulo 256 without the leading 0xFF. Up gives FF 01 00 08 00 20,
        // and 01 + 08 + 20 makes 29.
        bytes[6] = uint8_t(bytes[1] + bytes[2] + bytes[3] + bytes[4] + bytes[5]);
        return bytes;
    }
    case PelcoP: {
        // Pelco-P counts addresses from 0: camera 1 is 0x00.
        std::vector<uint8_t> bytes = {0xA0, 0x00, 0x00, uint8_t(move ? move->bits : 0), uint8_t(move && move->pan ? kSpeed : 0),
                                      uint8_t(move && move->tilt ? kSpeed : 0), 0xAF, 0};
        // Unlike Pelco-D, the check byte is an XOR over everything before it, start and end bytes
        // included. Up gives A0 00 00 08 00 20 AF, then 27.
        for (int i = 0; i < 7; ++i) bytes[7] ^= bytes[size_t(i)];
        return bytes;
    }
    case SonyD31:
    case SonyD70:
    case SonyD100: {
        // In both direction bytes 0x03 means that axis stands still, so Up is 03 01 and Left is 01
        // 03.
        auto panTilt = [](uint8_t pan, uint8_t tilt) {
            return std::vector<uint8_t>{0x81, 0x01, 0x06, 0x01, kViscaSpeed, kViscaSpeed, pan, tilt, 0xFF};
        };
        switch (code) {
        case Up: return panTilt(0x03, 0x01);
        case Down: return panTilt(0x03, 0x02);
        case Left: return panTilt(0x01, 0x03);
        case Right: return panTilt(0x02, 0x03);
        case Near: return {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF};
        case Far: return {0x81, 0x01, 0x04, 0x07, 0x03, 0xFF};
        default: {
            // Stop both: pan-tilt, then zoom.
            std::vector<uint8_t> bytes = panTilt(0x03, 0x03);
            // Each message ends with its own 0xFF, so the 9 and 6 bytes can go out as one write of
            // 15.
            bytes.insert(bytes.end(), {0x81, 0x01, 0x04, 0x07, 0x00, 0xFF});
            return bytes;
        }
        }
    }
    default: return {};
    }
}
