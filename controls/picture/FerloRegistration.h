#pragma once
// The animated-picture control's registry keys.

#include "ControlRegistration.h"

extern const ControlRegistration kFerloRegistration;
