#pragma once
// Who may withdraw a shared file from this participant's list. meetingd fills
// in the sender of an announcement and of a withdrawal, so the ids are the
// server's word; the first announcement of a file stands, so nobody takes a
// file over by announcing it again. A file known only from the meeting's file
// list (announced before this participant joined) names its sender by
// display name alone, which is then what the withdrawal's sender must carry.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <map>

class SharedFileAnnouncers
{
public:
    // A "ClientFunc_AddNewFile" from sender about this file record.
    void Announced(const AMFVariant& file, uint32_t sender);

    struct Withdrawal
    {
        uint32_t sender = 0;
        // 0 while the meeting has no chairman.
        uint32_t chairman = 0;
        // The sender's display name in the roster; empty when not in it.
        QString senderName;
        // The listed file's sender name; empty when no row lists the file.
        QString listedSender;
    };
    // Whether a "ClientFunc_DelNewFile" about this file record may act.
    bool MayWithdraw(const AMFVariant& file, const Withdrawal& withdrawal) const;

    static int64_t FileIdOf(const AMFVariant& file);

private:
    // Files remembered at most; later announcements are judged by name.
    static constexpr size_t kMaxFiles = 10000;
    std::map<int64_t, uint32_t> m_announcers;
};
