// Root of a function by halving an interval on which it changes sign.
#pragma once
#include <functional>
#include <string>
#include <vector>

class TIntervall1 {
public:
    TIntervall1() = default;
    virtual ~TIntervall1() = default;

    virtual void Init(long double a, long double b, long double tolerance);
    virtual void Init2(long double a, long double b); // tolerance 1e-10
    virtual void Solve();
    // Callback(x) when set, else the test function 2x - 2.3 (root 1.15).
    virtual long double F(long double x);

    std::vector<std::string>* Trace = nullptr; // one line per halving step when set
    long double Root = 0;                      // left end of the last interval
    long double Error = 0;                     // width of the last interval
    int Status = 0;                            // 1 step limit reached, 2 both ends negative, 3 both ends positive
    long double (*Callback)(long double) = nullptr;
    long double Left = 1.0;
    long double Right = 2.0;
    long double Tol = 1e-9L;
    long double MaxSteps = 5000;

protected:
    // The halving on f. A value of exactly 0 counts as positive.
    void Halve(const std::function<long double(long double)>& f);
};
