#pragma once
// The file-transfer panel control's registry keys.

#include "ControlRegistration.h"

extern const ControlRegistration kPardoeRegistration;
