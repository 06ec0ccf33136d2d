// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/PokeyMixing.h"

namespace nebrik::atari {

namespace {

constexpr int kAnchorStep = 5;
// Measured output at volume sums 0, 5, 10, ... 60 (see the header for where they come from).
constexpr std::array<double, 13> kAnchors = {0.0,    0.2199, 0.4272, 0.6135, 0.7524, 0.8455, 0.9102,
                                             0.9540, 0.9750, 0.9827, 0.9875, 0.9930, 1.0};

// Slopes for a monotone cubic (Fritsch-Butland): the harmonic mean of the neighbouring
// secants inside, the one-sided secant at the ends, so the curve never overshoots an anchor.
std::array<double, kAnchors.size()> anchorSlopes() {
    constexpr std::size_t n = kAnchors.size();
    std::array<double, n - 1> secant{};
    for (std::size_t i = 0; i + 1 < n; ++i) {
        secant[i] = (kAnchors[i + 1] - kAnchors[i]) / kAnchorStep;
    }
    std::array<double, n> slope{};
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double a = secant[i - 1];
        const double b = secant[i];
        slope[i] = a * b <= 0.0 ? 0.0 : 2.0 / (1.0 / a + 1.0 / b);
    }
    return slope;
}

double hermite(double y0, double y1, double m0, double m1, double h, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * y1 +
           (t3 - t2) * h * m1;
}

}  // namespace

const PokeyMixing::Levels& PokeyMixing::levels() {
    static const Levels built = [] {
        const auto slope = anchorSlopes();
        Levels table{};
        for (int sum = 0; sum <= kMaxSum; ++sum) {
            const int i = sum == kMaxSum ? kMaxSum / kAnchorStep - 1 : sum / kAnchorStep;
            const double frac = static_cast<double>(sum - i * kAnchorStep) / kAnchorStep;
            const auto at = static_cast<std::size_t>(i);
            table[static_cast<std::size_t>(sum)] = static_cast<float>(hermite(
                kAnchors[at], kAnchors[at + 1], slope[at], slope[at + 1], kAnchorStep, frac));
        }
        return table;
    }();
    return built;
}

}  // namespace nebrik::atari
