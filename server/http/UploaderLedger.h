#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <map>

// Which web session stored each shared file. The uploader may withdraw a file
// he stopped before announcing it to the meeting (only an announced file has
// an announcer the room knows). Bounded: the oldest files are forgotten first.
class UploaderLedger {
public:
    static constexpr std::size_t kMaxFiles = 4096;

    void Remember(qint64 fileId, const QByteArray& session);
    bool StoredBy(qint64 fileId, const QByteArray& session) const;

private:
    // File ids only grow, so the first entry is the oldest.
    std::map<qint64, QByteArray> m_sessions;
};
