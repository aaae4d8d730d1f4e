#pragma once
// The address the meeting window opens, from what the messenger handed in.

#include <QString>

class MeetingPageAddress
{
public:
    // "ivra://" and whatever precedes it are dropped; an address that then
    // starts with "http://" or "https://" opens as it is; anything else gets
    // "http://" in front. Only the start counts, so "https://a" stays secure
    // and "x?http://y" cannot pass for a web address.
    static QString Make(const QString& given);
};
