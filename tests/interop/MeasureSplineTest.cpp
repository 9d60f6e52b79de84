// The natural cubic spline of the star measurer against scipy's
// CubicSpline(bc_type='natural') on random profiles.
#include "measure/Spline1.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Num(long double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
    return std::string(buf, r.ptr);
}

std::vector<double> Parse(const std::string& line)
{
    std::vector<double> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        double v = 0;
        std::from_chars(word.data(), word.data() + word.size(), v);
        out.push_back(v);
    }
    return out;
}

// Prints, per profile, the b, c, d coefficients of every interval and the
// spline at the points x_i + 0.37, one profile a line.
const char* const kScript = R"(
import sys
import numpy as np
from scipy.interpolate import CubicSpline
for arg in sys.argv[1:]:
    y = np.array([float(v) for v in arg.split(',')])
    x = np.arange(len(y), dtype=float)
    s = CubicSpline(x, y, bc_type='natural')
    at = x[:-1] + 0.37
    vals = list(s.c[2]) + list(s.c[1]) + list(s.c[0]) + list(s(at))
    print(' '.join(repr(float(v)) for v in vals))
)";

} // namespace

TEST(MeasureSplineInterop, NaturalSplineMatchesScipy)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0.0, 5000.0);
    std::vector<std::vector<long double>> profiles;
    for (int n : {3, 4, 5, 7, 9, 15, 21, 29, 50})
        for (int rep = 0; rep < 2; ++rep) {
            std::vector<long double> v(static_cast<size_t>(n));
            for (auto& e : v)
                e = std::round(u(rng));
            profiles.push_back(v);
        }
    std::vector<std::string> args;
    for (const auto& p : profiles) {
        std::string a;
        for (size_t i = 0; i < p.size(); ++i)
            a += (i ? "," : "") + Num(p[i]);
        args.push_back(a);
    }
    std::istringstream out(kt::RunPython(kScript, args));
    std::string line;
    for (const auto& p : profiles) {
        ASSERT_TRUE(std::getline(out, line));
        const std::vector<double> ref = Parse(line);
        const int n = static_cast<int>(p.size());
        const int iv = n - 1;
        ASSERT_EQ(ref.size(), static_cast<size_t>(4 * iv));
        TSpline1 s;
        ASSERT_EQ(s.SetData(n, p.data()), 0);
        ASSERT_EQ(s.Compute(), 0);
        // Coefficients of a few thousand counts; 1e-9 relative is far below any
        // difference a wrong recurrence would make.
        for (int i = 0; i < iv; ++i) {
            EXPECT_NEAR(s.B[i], ref[i], 1e-9 * 5000) << "n " << n << " b" << i;
            EXPECT_NEAR(s.C[i], ref[iv + i], 1e-9 * 5000) << "n " << n << " c" << i;
            EXPECT_NEAR(s.D[i], ref[2 * iv + i], 1e-9 * 5000) << "n " << n << " d" << i;
            EXPECT_NEAR(s.Value(i + 0.37L), ref[3 * iv + i], 1e-9 * 5000) << "n " << n << " s(" << i << ".37)";
        }
    }
}
