#pragma once
// The conversion events as the conversion worker's callback receives them;
// every event does nothing unless overridden.

#include "IPresentationEvents.h"

class IPptConvertCallback : public IPresentationEvents
{
};
