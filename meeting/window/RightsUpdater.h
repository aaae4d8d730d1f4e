#pragma once
// The right updaters: each asks the rights table for its right and pushes
// the answer into one window. They never write to the server.
// The meeting window owns one (m_Rights); it keeps the window's panels and
// this object works on them through the window.

#include "AMFVariant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMeetingMainDlg;

class RightsUpdater
{
public:
    explicit RightsUpdater(CMeetingMainDlg& dlg) : m_dlg(dlg) {}
    RightsUpdater(const RightsUpdater&) = delete;
    RightsUpdater& operator=(const RightsUpdater&) = delete;

    // The updater of a right whose item changed (paired rights share one).
    void OnRightChanged(const std::string& key);
    void ApplyAllRights();
    void UpdateUpLoadDocRight();
    // A document may go up now: the right, and no upload running.
    bool MayUploadDocument() const;
    void UpdatePublicChatRight();
    void UpdatePrivateChatRight();
    void UpdateRecordRight();
    void UpdateRotationRight();
    void UpdateVoteRights();
    void UpdateQuestionRights();
    void UpdateWordCastRight();
    void UpdateBroadCastRight();
    void UpdatePrizeRight();
    void UpdateOpenAudioRight();

private:
    CMeetingMainDlg& m_dlg;
};
