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
    // 0 document or screenshot upload for conversion, 1 shared-file upload,
    // 2 video-picture upload, 3 shared-file download, 4 picture download.
    int m_nKind = 0;
    bool m_bAllUser = true; // shared-file upload: to every participant
    int m_nReceivers = 0;
    unsigned m_nUserId = 0; // picture download: whose picture it is
    // Shared-file upload to chosen participants: their meeting user ids, in order.
    std::vector<unsigned> m_vecReceivers;
};
