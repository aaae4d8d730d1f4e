/*
 * Does the same addition behind a virtual call and behind a slot, so the benchmark compares only
 * the dispatch.
 */
#include "BenchReceivers.h"

namespace {

class CountingListener : public Listener {
public:
    void OnValue(int value) override { m_sum += value; }
    long long m_sum = 0;
};

}  // namespace

std::unique_ptr<Listener> MakeListener() { return std::make_unique<CountingListener>(); }

void SlotCounter::OnSlot(int value) { m_sum += value; }
