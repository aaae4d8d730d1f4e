/*
 * Checks how the factor is read and how limits are scaled, with the environment variable set for
 * one case at a time. ScaleVariable restores the earlier state in its destructor, so no case
 * affects the next.
 */
#include "TestTimeScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets TESSALY_TEST_TIME_SCALE for one case and puts the build's value back.
class ScaleVariable
{
public:
    explicit ScaleVariable(const char* value)
    {
        // Copied before the variable is changed, because that may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(kName))
            m_old = old;
        if (value)
            setenv(kName, value, 1);
        else
            unsetenv(kName);
    }
    ~ScaleVariable()
    {
        if (m_old)
            setenv(kName, m_old->c_str(), 1);
        else
            unsetenv(kName);
    }

private:
    static constexpr const char* kName = "TESSALY_TEST_TIME_SCALE";
    // Empty when the variable was unset, which is kept apart from set but empty, so that the
    // destructor can unset it again.
    std::optional<std::string> m_old;
};

} // namespace

TEST(TestTimeScaleTest, FactorComesFromTheEnvironmentAndOnlyAWholeNumberInRangeCounts)
{
    // The twenty-digit value overflows strtol, which returns the largest long, and that fails the
    // limit of 100.
    const struct
    {
        const char* value;
        int factor;
    } cases[] = {
        {nullptr, 1}, {"", 1}, {"1", 1}, {"4", 4}, {"100", 100},
        {"0", 1}, {"-3", 1}, {"101", 1}, {"99999999999999999999", 1}, {"4x", 1}, {"x", 1}, {"2.5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ScaleVariable variable(c.value);
        EXPECT_EQ(TestTimeScale::Factor(), c.factor);
        EXPECT_EQ(TestTimeScale::Ms(1500), 1500 * c.factor);
        EXPECT_EQ(TestTimeScale::Of(std::chrono::seconds(30)), std::chrono::seconds(30) * c.factor);
    }
}

TEST(TestTimeScaleTest, ALargeLimitStaysAtTheLargestInt)
{
    ScaleVariable variable("100");
    EXPECT_EQ(TestTimeScale::Ms(2'000'000'000), 2'147'483'647);
}
