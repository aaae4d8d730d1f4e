/*
 * Remembers who first announced each file id and uses that to decide who may withdraw it, with the
 * chairman always allowed and the display name as the fallback.
 */
#include "SharedFileAnnouncers.h"

#include "SharedFileRow.h"

#include <limits>

int64_t SharedFileAnnouncers::FileIdOf(const AMFVariant& file)
{
    const uint64_t id = SharedFileRow::NumberOf(file["m_FileID"]);
    return id > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(id);
}

void SharedFileAnnouncers::Announced(const AMFVariant& file, uint32_t sender)
{
    const int64_t id = FileIdOf(file);
    // emplace leaves an existing entry alone, so a second announcement of the same id changes
    // nothing.
    if (id > 0 && sender != 0 && m_announcers.size() < kMaxFiles)
        m_announcers.emplace(id, sender);
}

bool SharedFileAnnouncers::MayWithdraw(const AMFVariant& file, const Withdrawal& w) const
{
    if (w.sender == 0)
        return false;
    if (w.chairman != 0 && w.sender == w.chairman)
        return true;
    const auto announcer = m_announcers.find(FileIdOf(file));
    // A known announcer settles the matter; a matching display name does not help another sender.
    if (announcer != m_announcers.end())
        return announcer->second == w.sender;
    return !w.listedSender.isEmpty() && w.senderName == w.listedSender;
}
