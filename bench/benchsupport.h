/*
 * Measures one call in fractional milliseconds and reduces repeated timings to one figure.
 */
#pragma once
// Timing helpers shared by the benchmark programs.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

inline double TimeMs(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // An even count gives the upper middle: 3 for 1, 2, 3, 4.
    return v[v.size() / 2];
}
