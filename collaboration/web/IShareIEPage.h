#pragma once
// What the data area needs of the shared web page, so that the window's code
// does not need the browser (Qt WebEngine) to be built or started.

#include <QString>

class IShareIEPage
{
public:
    virtual ~IShareIEPage() = default;

    virtual void OpenPage(bool canOperate, const QString& url) = 0;
    virtual void Navigate(const QString& url) = 0;
    virtual void SetOperateMode(bool canOperate) = 0;
    virtual void SetSharerId(int userId) = 0;
    virtual int GetSharerId() const = 0;
};
