#pragma once
// The video4linux capture devices of this machine, by their V4L2 ioctls.

#include <string>
#include <vector>

struct V4l2Camera {
    std::string path; // "/dev/video0"
    std::string name; // the driver's card name, UTF-8
};

class V4l2CameraList
{
public:
    // Every /dev/video<N> under `folder` that answers VIDIOC_QUERYCAP as a
    // video capture device, in device-number order. Metadata and output
    // nodes are left out.
    static std::vector<V4l2Camera> Enumerate(const std::string& folder = "/dev");
};
