#pragma once
// What the vote page needs of the meeting: the web service, the bus item of a
// running vote, relayed client functions and a few meeting values. The window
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
    // A client function to everybody with one payload value.
    virtual void CallClientFunc(const std::string& name, const AMFVariant& payload) = 0;
    // `CMeetingApp::m_nVoteActive`: a vote runs in this client.
    virtual int VoteActive() const = 0;
    virtual void SetVoteActive(int active) = 0;
    virtual std::string MeetingId() const = 0;
    // `CMeetingApp::m_strWebBaseUrl`.
    virtual QString WebBaseUrl() const = 0;
};
