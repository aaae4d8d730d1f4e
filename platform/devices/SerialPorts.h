#pragma once
// The serial ports of this machine, named as Linux names them (/dev/ttyS0,
// /dev/ttyUSB0, /dev/ttyACM0 ...). Port N (1-based, the number a Windows
// "COMN" carries) is the Nth of them: the camera settings list them in this
// order and camera control opens the one chosen, so a stored port number
// keeps meaning "the Nth serial port" ("COM1" the first).

#include <string>
#include <vector>

class SerialPorts
{
public:
    // Port numbers run 1 ... kMaxPorts, as the settings store them.
    static constexpr int kMaxPorts = 8;

    // The ports sysfs shows under `ttyClass`: a tty with a device behind it
    // (consoles and pseudo terminals have none), and of the 8250 driver's
    // "ttyS" entries only those with a UART (type not 0: it registers
    // absent ports too). Built-in "ttyS" ports first, then the others by
    // name, numbers in numeric order; at most kMaxPorts.
    static std::vector<std::string> List(const std::string& ttyClass = "/sys/class/tty");
    // Port N: the path TESSALY_CAMERA_PORT_<N> names, else the Nth of
    // `listed`, else /dev/ttyS<N-1>.
    static std::string PathOf(int portNumber, const std::vector<std::string>& listed);
    // The entries the settings offer: PathOf for each port number up to the
    // last one listed or named in the environment.
    static std::vector<std::string> Offered(const std::vector<std::string>& listed);
};
