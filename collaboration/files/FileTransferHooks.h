#pragma once
// What the shared-files page needs from the meeting, handed in by the window:
// the meeting's id and the local name, the participants to choose receivers
// from, and the transfers and deletions it asks for. A hook left empty keeps
// its control grey. The dialogs are hooks too, so tests answer them.

#include "SharedFileRow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct FileTransferHooks
{
    std::string meetingId;
    QString localName;
    // Everybody in the meeting but the local participant: id and name.
    std::function<std::vector<std::pair<uint32_t, QString>>()> participants;
    // Starts an upload; the transfer id, 0 when it could not start.
    std::function<int(const QString& path, uint64_t size, bool allUsers, const std::vector<uint32_t>& receivers)> upload;
    // Starts a download of the row's file into path; the transfer id, 0 when it could not start.
    std::function<int(const SharedFileRow& row, const QString& path)> download;
    // Deletes the shared file on the server and tells everybody.
    std::function<void(const SharedFileRow& row)> deleteShared;
    std::function<void(int transferId)> cancel;
    // Bytes done and in all of a transfer; false when it is not known.
    std::function<bool(int transferId, uint64_t& done, uint64_t& total)> progress;

    // The file to upload (empty: cancelled).
    std::function<QString()> chooseUploadFile;
    // Where to save a proposed name (empty: cancelled); asks before overwriting.
    std::function<QString(const QString& proposedName)> chooseSavePath;
    // The size of a local file; false when it cannot be measured.
    std::function<bool(const QString& path, uint64_t& size)> measure;
};
