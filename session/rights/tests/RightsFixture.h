/*
 * Adds participants to the process-wide table and destroys it and the rights table after each
 * test, so changed rights or roles do not reach the next one.
 */
#pragma once
// A participant table with a local participant and a few others, torn down
// after each test.

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"

#include <gtest/gtest.h>

#include <memory>

class RightsFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t kLocal = 10;

    void TearDown() override
    {
        CRightsManager::DestroyInstance();
        CParticipantManager::DestroyInstance();
    }
    CParticipant* AddUser(uint32_t id, int role = 0, bool local = false)
    {
        auto user = std::make_unique<CParticipant>();
        user->SetMeetBuddyID(id);
        user->SetUserType(role);
        // The table takes ownership; the returned pointer is good until the participant is removed
        // or the table destroyed.
        return CParticipantManager::GetInstance()->AddUser(std::move(user), local);
    }
    CParticipant* AddLocal(int role, int control = 0)
    {
        CParticipant* local = AddUser(kLocal, role, true);
        local->SetControlStatus(control);
        return local;
    }
};
