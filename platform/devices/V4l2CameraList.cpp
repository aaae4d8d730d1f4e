/*
 * Lists the video capture devices in a folder. Enumerate collects the names that look like video
 * nodes, sorts them by number, then opens each one and keeps those whose driver reports capture; a
 * node that cannot be opened or queried is skipped without an error.
 */
#include "V4l2CameraList.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The number after "video", or -1 when the name is not video<digits>.
int VideoNodeNumber(const char* name)
{
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0')
        return -1;
    int number = 0;
    for (const char* p = name + 5; *p; ++p) {
        // Checking the limit before multiplying keeps the int from overflowing: the largest result
        // is 100000 * 10 + 9.
        if (*p < '0' || *p > '9' || number > 100000)
            return -1;
        number = number * 10 + (*p - '0');
    }
    return number;
}

bool QueryCapture(const std::string& path, std::string& name)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps{};
    int result;
    do {
        result = ::ioctl(fd, VIDIOC_QUERYCAP, &caps);
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    if (result < 0)
        return false;
    // device_caps describes this node; capabilities the whole device.
    const uint32_t nodeCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(nodeCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
        return false;
    const auto* card = reinterpret_cast<const char*>(caps.card);
    // card is a fixed-size array, so its size bounds the length in case it holds no terminator.
    name.assign(card, strnlen(card, sizeof caps.card));
    if (name.empty())
        name = path;
    return true;
}

} // namespace

std::vector<V4l2Camera> V4l2CameraList::Enumerate(const std::string& folder)
{
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const int number = VideoNodeNumber(entry->d_name);
            if (number >= 0)
                nodes.emplace_back(number, folder + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    // Pairs compare by number first, so video2 comes before video10, which neither readdir nor a
    // plain text sort would ensure.
    std::sort(nodes.begin(), nodes.end());
    std::vector<V4l2Camera> cameras;
    for (const auto& [number, path] : nodes) {
        std::string name;
        if (QueryCapture(path, name))
            cameras.push_back({path, name});
    }
    return cameras;
}
