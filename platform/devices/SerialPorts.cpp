/*
 * Finds the machine's serial ports in the tty class folder and gives them numbers from 1. List
 * filters, sorts and cuts the names; PathOf turns a number into a path, with an environment
 * variable taking precedence; Offered lists the path for each number a user can pick. Nothing is
 * cached, so a number can mean another device after one is plugged in or removed.
 */
#include "SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// "ttyUSB12" -> ("ttyUSB", 12); a name without a number sorts as -1.
std::pair<std::string, long> SplitName(const std::string& name)
{
    // Walks back over the trailing digits. The cast is needed because isdigit is undefined for
    // negative char values.
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    const std::string number = name.substr(digits);
    // Nine digits at most: no tty number is longer, and stol cannot overflow.
    const long value = number.empty() || number.size() > 9 ? -1 : std::stol(number);
    return {name.substr(0, digits), value};
}

// A missing or unreadable type file fails the extraction and counts as no UART, just like the
// value 0.
bool HasUart(const fs::path& entry)
{
    std::ifstream type(entry / "type");
    int value = 0;
    return type >> value && value != 0;
}

std::string Overridden(int portNumber)
{
    const std::string variable = "TESSALY_CAMERA_PORT_" + std::to_string(portNumber);
    const char* named = std::getenv(variable.c_str());
    // An unset variable and an empty one both give "", which callers take as no override.
    return named ? std::string(named) : std::string();
}

} // namespace

std::vector<std::string> SerialPorts::List(const std::string& ttyClass)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms do not throw on file system errors: a missing folder gives an empty
    // list, and an error midway keeps the names found so far.
    for (fs::directory_iterator it(ttyClass, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code unreadable; // one entry that cannot be read ends nothing
        // Virtual consoles such as tty0 have no device entry and drop out here.
        if (name.rfind("tty", 0) != 0 || !fs::exists(it->path() / "device", unreadable))
            continue;
        // The kernel can register ttyS entries with no hardware behind them, so only these need
        // the UART test.
        if (SplitName(name).first == "ttyS" && !HasUart(it->path()))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto [prefixA, numberA] = SplitName(a);
        const auto [prefixB, numberB] = SplitName(b);
        // False sorts before true, so ttyS ports lead; numbers compare as numbers. ttyUSB10,
        // ttyS1, ttyUSB2 become ttyS1, ttyUSB2, ttyUSB10.
        return std::make_tuple(prefixA != "ttyS", prefixA, numberA) < std::make_tuple(prefixB != "ttyS", prefixB, numberB);
    });
    if (names.size() > static_cast<size_t>(kMaxPorts))
        names.resize(kMaxPorts);
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back("/dev/" + name);
    return paths;
}

std::string SerialPorts::PathOf(int portNumber, const std::vector<std::string>& listed)
{
    if (std::string named = Overridden(portNumber); !named.empty())
        return named;
    if (portNumber >= 1 && static_cast<size_t>(portNumber) <= listed.size())
        return listed[static_cast<size_t>(portNumber - 1)];
    // A number past the list still gets a path: port 3 with two listed ports gives /dev/ttyS2,
    // which may not exist.
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::vector<std::string> SerialPorts::Offered(const std::vector<std::string>& listed)
{
    int count = static_cast<int>(std::min(listed.size(), static_cast<size_t>(kMaxPorts)));
    // Stretches the count to the highest overridden port. Gaps are filled through PathOf, not
    // skipped, so that entry i is always port i + 1. With two listed ports and an override for 4,
    // port 3 is offered as /dev/ttyS2.
    for (int port = count + 1; port <= kMaxPorts; ++port) {
        if (!Overridden(port).empty())
            count = port;
    }
    std::vector<std::string> offered;
    for (int port = 1; port <= count; ++port)
        offered.push_back(PathOf(port, listed));
    return offered;
}
