#pragma once

#include <QString>
#include <string>

// The row record that the owners of the participant, document and file lists
// hang on each row as its item data. The owner creates and frees it; each list
// sets the fields it uses.
struct CListItemData {
    static constexpr int kParticipantRow = 1;
    static constexpr int kBandRow = 2;
    static constexpr int kDocumentRow = 3;

    int kind = 0;
    int group = 0;
    unsigned int userId = 0;
    int cameraIndex = 0;
    bool chairman = false;
    int userType = 0;  // role: 0 attendee, 1 chairman, 2 audit
    QString name;
    int videoStatus = 0;    // 1 camera present, 2 camera open
    int audioStatus = 0;    // 1 speaking, 2 waiting to speak
    int controlStatus = 0;  // participant: 1 holds control, 2 asks; document: local status
    int operateStatus = 0;  // 1 may operate, 2 asks
    int spare = 0;
    bool flag1 = false;
    bool flag2 = false;
    QString feedback;
    int terminalKind = 0;  // 0 desktop, 3 telephone, other: another terminal
    int fileId = 0;        // 0 is the whiteboard document
    QString documentName;
    std::string newFileName;
    std::string fileType;
    int docType = 0;
    int pageCount = 0;
    bool current = false;
    int currentPage = 0;
    QString fileName;
    std::string fileUrl;
    QString sender;
    int fileSize = 0;
    int transferId = 0;
    bool idle = true;
};
