#pragma once
// The caller's sink for recordings that stop by themselves.

class IRecordCallback
{
public:
    // -1: the output folder's volume has less than 20,000,000 bytes free;
    // -2: writing failed. Called on a recorder's writer thread.
    virtual void OnRecordStatus(int status) = 0;

protected:
    ~IRecordCallback() = default;
};
