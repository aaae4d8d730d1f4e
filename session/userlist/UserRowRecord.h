#pragma once
// The participant list's row records, made from the participant record.

#include "CListItemData.h"
#include "CMyListCtrl.h"

#include <memory>

class CParticipant;

// The participant's main row: its display name, camera 0's status and the
// floor, control and operate statuses. `rowTag` is the panel's tag.
std::unique_ptr<CListItemData> MakeUserMainRow(const CParticipant& participant, int rowTag = 0);
// The row of camera `camera` (1 .. n-1): the camera's device name; video status 1.
std::unique_ptr<CListItemData> MakeUserCameraRow(const CParticipant& participant, int camera,
                                                 const QString& deviceName, int rowTag = 0);
// What the list control needs to refresh the participant's rows.
ParticipantRowState MakeParticipantRowState(const CParticipant& participant);
