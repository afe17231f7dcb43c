#include "timelimit.h"

#include <atomic>
#include <cmath>

namespace
{
std::atomic<double> g_stretch { 1.0 };
}

namespace TimeLimit
{

void setStretch(double factor)
{
    g_stretch.store(std::isfinite(factor) && factor > 1.0 ? factor : 1.0);
}

double stretch()
{
    return g_stretch.load();
}

std::chrono::milliseconds stretched(std::chrono::milliseconds limit)
{
    const double ms = static_cast<double>(limit.count()) * stretch();
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::llround(ms)));
}

int stretchedMs(int ms)
{
    return static_cast<int>(stretched(std::chrono::milliseconds(ms)).count());
}

} // namespace TimeLimit
