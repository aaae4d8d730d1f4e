#pragma once
// Pictures of resource type "RCPNG": PNG files in the program's Qt resources
// under ":/RCPNG/<id>".

#include <QImage>

class RcPngPicture
{
public:
    // A null image when there is no picture of that id.
    static QImage Load(int id);
};
