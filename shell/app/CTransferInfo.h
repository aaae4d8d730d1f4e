#pragma once
// One running upload or download, kept by CMeetingApp under its transfer id.

#include <QString>

#include <vector>

struct CTransferInfo
{
    int m_nId = 0;
    QString m_strPath;  // local file
    int m_nTotal = 0;   // bytes
    int m_nDone = 0;    // bytes so far, set by the progress handlers
    // What the transfer is, for the handlers of its progress and end.
    static constexpr int kDocumentUpload = 0; // a document or screenshot, for conversion
    static constexpr int kSharedFileUpload = 1;
    static constexpr int kPictureUpload = 2; // a video picture
    static constexpr int kSharedFileDownload = 3;
    static constexpr int kPictureDownload = 4;
    int m_nKind = kDocumentUpload;
    bool m_bAllUser = true; // shared-file upload: to every participant
    int m_nReceivers = 0;
    unsigned m_nUserId = 0; // picture download: whose picture it is
    // Shared-file upload to chosen participants: their meeting user ids, in order.
    std::vector<unsigned> m_vecReceivers;
};
