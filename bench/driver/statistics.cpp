// The statistics of the figures: medians, percentiles, minima, and the clock.
#include "bench_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

double Milliseconds(LONGLONG ticks)
{
    static const double frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(ticks) * 1000.0 / frequency;
}

LONGLONG Now()
{
    LARGE_INTEGER t{};
    ::QueryPerformanceCounter(&t);
    return t.QuadPart;
}

void Report(const char* what, double figure, const char* unit, double limit, bool met)
{
    std::printf("target: %-52s %9.3f %-3s (limit %.2f)  %s\n", what, figure, unit, limit,
                met ? "PASS" : "MISS");
}

}  // namespace bench
