#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace krv::demo {

// A seeded random stream whose every draw is defined here, so that the same seed gives the
// same data with any standard library: std::mt19937_64 is fully specified by the standard,
// its distributions are not, hence none of them is used.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_engine(seed) {}

    // A stream of its own for a seed and a few coordinates (store, day, ...): independent of
    // how many other streams were drawn before it.
    static Rng stream(std::uint64_t seed, std::initializer_list<std::uint64_t> coordinates) {
        std::uint64_t state = mix(seed ^ 0x4b52563034303200ULL);
        for (const std::uint64_t c : coordinates)
            state = mix(state ^ mix(c + 0x9e3779b97f4a7c15ULL));
        return Rng(state);
    }

    std::uint64_t next() { return m_engine(); }
    // Uniform in [0, 1), 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform integer in [low, high] (inclusive).
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low +
               static_cast<int>(static_cast<std::uint64_t>(uniform() * static_cast<double>(span)));
    }
    bool chance(double probability) { return uniform() < probability; }

    // An index chosen with the given weights (cumulative sums, ascending, last > 0).
    std::size_t pick(const std::vector<double> &cumulative) {
        const double target = uniform() * cumulative.back();
        std::size_t low = 0;
        std::size_t high = cumulative.size() - 1;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (cumulative[middle] > target)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    template <typename T> void shuffle(std::vector<T> &items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(between(0, static_cast<int>(i) - 1));
            std::swap(items[i - 1], items[j]);
        }
    }

private:
    // splitmix64's finaliser: spreads nearby seeds far apart.
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::mt19937_64 m_engine;
};

// Cumulative sums of weights, for Rng::pick.
inline std::vector<double> cumulative(const std::vector<double> &weights) {
    std::vector<double> sums;
    sums.reserve(weights.size());
    double total = 0;
    for (const double w : weights)
        sums.push_back(total += w);
    return sums;
}

} // namespace krv::demo
