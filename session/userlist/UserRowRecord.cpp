/*
 * Copies a participant's values into the list's row records and into the state used to refresh
 * them. Both row makers start from FillCommon and add what differs between a main row and a camera
 * row.
 */
#include "UserRowRecord.h"

#include "CParticipant.h"

namespace {

// Camera rows get the same role and right statuses as the main row. CompareUserRows looks at these
// before the user id, so with multiStream set equal values let a participant's rows meet at the id
// and then sort by camera index.
void FillCommon(CListItemData& record, const CParticipant& participant, int rowTag)
{
    record.kind = CListItemData::kParticipantRow;
    record.group = rowTag;
    record.userId = participant.GetMeetBuddyID();
    record.chairman = participant.IsChairman();
    record.userType = participant.GetUserType();
    record.audioStatus = participant.GetPublishedAudio();
    record.controlStatus = participant.GetControlStatus();
    record.operateStatus = participant.GetOperateStatus();
    record.terminalKind = static_cast<int>(participant.GetRuntimeType());
    record.flag1 = false;
    record.flag2 = false;
}

} // namespace

std::unique_ptr<CListItemData> MakeUserMainRow(const CParticipant& participant, int rowTag)
{
    auto record = std::make_unique<CListItemData>();
    FillCommon(*record, participant, rowTag);
    // FindMainRow looks for index 0, so a camera row must not use it.
    record->cameraIndex = 0;
    record->name = participant.GetNickName();
    record->feedback = participant.GetFeedBack();
    record->videoStatus = participant.GetVideoStatus(0);
    return record;
}

std::unique_ptr<CListItemData> MakeUserCameraRow(const CParticipant& participant, int camera,
                                                 const QString& deviceName, int rowTag)
{
    auto record = std::make_unique<CListItemData>();
    FillCommon(*record, participant, rowTag);
    record->cameraIndex = camera;
    record->name = deviceName;
    record->videoStatus = 1;
    return record;
}

ParticipantRowState MakeParticipantRowState(const CParticipant& participant)
{
    ParticipantRowState state;
    state.userId = participant.GetMeetBuddyID();
    state.role = participant.GetUserType();
    state.nickname = participant.GetNickName();
    state.feedback = participant.GetFeedBack();
    state.cameraCount = participant.GetCameraCount();
    // Camera 0's status is read even when the count is 0, so videoStatus has at least one entry; a
    // count of 3 gives the statuses of cameras 0, 1 and 2.
    const int cameras = std::max(1, state.cameraCount);
    for (int camera = 0; camera < cameras; ++camera)
        state.videoStatus.push_back(participant.GetVideoStatus(camera));
    state.audioStatus = participant.GetPublishedAudio();
    state.controlStatus = participant.GetControlStatus();
    state.operateStatus = participant.GetOperateStatus();
    return state;
}
