#pragma once
// The library's one record device, for the code linked into the same library
// (the test build's seams); never exported.

class CRecordDevice;

// The device CreateRecordDevice made, or null before the first call.
CRecordDevice* ExistingRecordDevice();
