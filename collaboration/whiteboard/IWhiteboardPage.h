#pragma once
// What the data area needs of the whiteboard page: its movie calls and its
// four signals. The area holds the page through this, so the window's code
// does not need the movie host (Qt WebEngine) to be built or started.

#include "AMFVariant.h"
#include "CSignal.h"

#include <string>

class IWhiteboardPage
{
public:
    virtual ~IWhiteboardPage() = default;

    // Sends the call to the movie (or queues it until the movie is ready,
    // answering an empty text). Only the movie's queries ("GetCurPage") wait
    // for and return its answer; every other call returns at once, empty.
    virtual std::string CallFlash(const std::string& name, const AMFVariant& args) = 0;

    // The movie asked for the next page (its document record).
    CSignal1<AMFVariant> m_sigPageDown;
    // The maximised whiteboard is back in the data area.
    CSignal0 m_sigRestored;
    // The movie's open button: the document upload.
    CSignal0 m_sigOpenFile;
    // The movie's operate button: ask for (or give back) the operate right.
    CSignal0 m_sigRequestOperate;
};
