#pragma once
// Steering a camera over a serial port with the open protocols: Pelco-D,
// Pelco-P (address 1, speed 0x20 on the moving axis) and Sony VISCA. Canon
// and ELMO cameras are opened and kept but get no bytes: their command sets
// are not public. Serial port N is the Nth port the machine has
// (SerialPorts), unless the environment names another in
// TESSALY_CAMERA_PORT_<N>. Any thread may call.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CameraControl
{
public:
    enum Protocol : int { None = 0, PelcoD = 1, PelcoP = 2, SonyD31 = 3, SonyD70 = 4, SonyD100 = 5, Canon = 6, Elmo = 7 };
    // Move codes as the camera bar sends them.
    enum Move : int { Up = 1, Down = 2, Left = 3, Right = 4, Far = 5, Near = 6, Stop = 9 };

    CameraControl() = default;
    ~CameraControl();
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    // Opens the port for the protocol; false when it cannot be opened (the
    // choice is still kept, and moves go nowhere).
    bool Open(int protocol, int portNumber);
    void Close();
    // Writes the protocol's bytes for the move; false when nothing was written.
    bool MoveCamera(int code);

    // The device path of serial port N.
    static std::string PortPath(int portNumber);
    // The bytes of a move in a protocol; empty for protocols without a public command set.
    static std::vector<uint8_t> Command(int protocol, int code);

private:
    std::mutex m_mutex;
    int m_fd = -1;
    int m_protocol = None;
};
