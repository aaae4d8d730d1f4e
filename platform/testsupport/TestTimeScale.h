#pragma once
// How much longer than in the optimised build a test may wait for other
// threads and processes. Instrumented builds run several times slower
// (ThreadSanitizer five to fifteen times); they put TESSALY_TEST_TIME_SCALE
// in every test's environment (cmake/Helpers.cmake), and the shared waits
// multiply their limits by it. A wait polls its condition, so the factor only
// lengthens the wait of a test that is failing anyway.

#include <chrono>

class TestTimeScale
{
public:
    // TESSALY_TEST_TIME_SCALE, a whole number from 1 to 100; 1 when it is
    // unset or anything else.
    static int Factor();

    // A limit in milliseconds, scaled.
    static int Ms(int limitMs);
    static std::chrono::milliseconds Of(std::chrono::milliseconds limit);
};
