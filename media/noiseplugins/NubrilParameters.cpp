/*
 * Turns the two noise estimates and the user's settings into the 16-bit fixed-point constants of
 * the row kernels. The spread s comes first, since the thresholds and slopes scale with it; the
 * cap comes last because it needs z or, when smoothing, z2.
 */
#include "NubrilParameters.h"

#include <algorithm>
#include <cmath>

namespace {

// The kernels work in unsigned 16-bit lanes.
std::uint16_t Word(long long value)
{
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 0xFFFF));
}

} // namespace

NubrilParameters NubrilParameters::Compute(double p, double q, int St, int N, int M, int Sm, bool smoothing)
{
    NubrilParameters k;
    // a solves 2a + 2a² = M / 100, so two vertical shares and two side shares together pass on M
    // percent of the motion: M = 83 gives 0.3155 and 0.0995.
    const double a = (std::sqrt(1 + 0.02 * M) - 1) / 2;
    k.A1 = Word(static_cast<long long>(a * 65536));
    k.A2 = Word(static_cast<long long>(a * a * 65536));

    double s = (q - p) * std::sqrt(std::max(0.0, 0.0125 * q));
    if (q - s <= p && q - 2 * s < 1)
        s = (q - 1) / 2;
    s = std::isnan(s) ? 5.0 : std::max(s, 5.0);
    k.spread = s;

    const long long E0 = RoundHalfUp(q - 2 * s + 0.0008 * St * N * s);
    int stability = St;
    long long E = E0;
    if (E0 < 0) {
        E = 0;
        // With no noise reduction the substitute is a division by zero, and
        // z and y fall to their bounds whatever it is: keep St.
        if (N != 0)
            stability = static_cast<int>(std::clamp<long long>(RoundHalfUp(1250 * (2 * s - q) / (N * s)), -1000000, 1000000));
    }
    k.stability = stability;
    k.E = Word(E);
    k.K = Word(std::max(0LL, RoundHalfUp(0.3 * (q - 2 * s + 0.0008 * stability * N * s))));

    const double u = (100.0 - stability) / 100;
    const double z = std::max(3.0, 0.08 * u * N * s);
    k.z = z;
    // G and D are reciprocals, so the kernels multiply instead of dividing: z 62.61 and y 81.39
    // give 1047 and 1047 - 805 = 242. z of at least 3 keeps G within 21845, inside a signed word.
    const long long G = RoundHalfUp(65536 / z);
    const double y = std::max(4.0, 0.104 * u * N * s);
    k.G = Word(G);
    k.D = Word(G - RoundHalfUp(65536 / y));

    if (smoothing) {
        const double V = static_cast<double>(N) * Sm * s;
        const double X = q - 2 * s + 0.000008 * stability * V;
        k.E2 = Word(((100 - M) * std::max(0LL, RoundHalfUp(0.433013 * X))) / 100);
        k.K2 = Word(((100 - M) * std::max(0LL, RoundHalfUp(0.791727 * X))) / 100);
        const double z2 = std::max(3.0, 0.0003464104 * V * u * (100 - M) / 100);
        k.z2 = z2;
        const long long G2 = RoundHalfUp(65536 / z2);
        const double y2 = std::max(4.0, 0.000979792 * V * u * (100 - M) / 100);
        k.G2 = Word(G2);
        k.D2 = Word(G2 - RoundHalfUp(65536 / y2));
    }

    if (M == 0) {
        k.cap = 0x7FFF;
    } else {
        const double zPrime = smoothing ? k.z2 : z;
        // 100 / M is an integer division: 1 for M = 83, 2 for M = 40.
        const double cap = (100 / M) * (8 * s + p + zPrime) + 25;
        k.cap = (cap > 0x7FFF || cap < 0 || std::isnan(cap)) ? 0x7FFF : static_cast<std::uint16_t>(cap);
    }
    k.qRounded = static_cast<std::int32_t>(std::clamp<long long>(RoundHalfUp(q), -0x7FFFFFFF, 0x7FFFFFFF));
    return k;
}
