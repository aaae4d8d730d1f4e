#pragma once
// What the vote page needs of the meeting: the web service, the bus item of a
// running vote, what it tells everybody and a few meeting values. The window
// implements it; tests record the calls.

#include <QString>

#include <string>

class AMFVariant;

class IVotePageHost
{
public:
    virtual ~IVotePageHost() = default;
    // service, method, one parameter (`CMeetingApp::CallWebService`).
    virtual void CallWebService(const std::string& service, const std::string& method, const AMFVariant& parameter) = 0;
    // Publishes "BeginBallot" for the vote (expires in seconds, 0 = none).
    virtual void PublishBallot(unsigned voteId, int expiresSeconds) = 0;
    // Removes "BeginBallot" for the vote.
    virtual void RemoveBallot(unsigned voteId) = 0;
    // Tells everybody: a vote was deleted, its result released, an answer
    // outside the ballot (the typed text).
    virtual void AnnounceVoteDeleted(unsigned voteId) = 0;
    virtual void ReleaseVoteResult(unsigned voteId) = 0;
    virtual void SendOtherVote(const std::string& text) = 0;
    // `CMeetingApp::m_nVoteActive`: a vote runs in this client.
    virtual int VoteActive() const = 0;
    virtual void SetVoteActive(int active) = 0;
    virtual std::string MeetingId() const = 0;
    // `CMeetingApp::m_strWebBaseUrl`.
    virtual QString WebBaseUrl() const = 0;
};
