/*
 * Reads the scale factor from the environment on each call and stretches time limits by it.
 */
#include "TestTimeScale.h"

#include <cstdlib>
#include <limits>

int TestTimeScale::Factor()
{
    const char* text = std::getenv("TESSALY_TEST_TIME_SCALE");
    if (!text || !*text)
        return 1;
    char* end = nullptr;
    const long factor = std::strtol(text, &end, 10);
    if (*end || factor < 1 || factor > 100)
        return 1;
    return static_cast<int>(factor);
}

int TestTimeScale::Ms(int limitMs)
{
    // Multiplied as long long, since 2000000000 times 100 does not fit an int; the result is
    // capped instead.
    const long long scaled = static_cast<long long>(limitMs) * Factor();
    return scaled > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(scaled);
}

std::chrono::milliseconds TestTimeScale::Of(std::chrono::milliseconds limit)
{
    return limit * Factor();
}
