// Thin-plate type surface through a square grid of values, and the centroid of
// that surface sampled every 0.1 pixel. Grid coordinates: x the column, y the row,
// both from 0 at the first value; arrays are 1-based as the solver's.
#pragma once

class TThinPlate {
public:
    TThinPlate();
    ~TThinPlate();
    TThinPlate(const TThinPlate&) = delete;
    TThinPlate& operator=(const TThinPlate&) = delete;

    // values: count pixels row by row. 0, or -1 when count exceeds MaxGrid^2
    // (with a message) or is no square (nothing is changed then).
    int SetGrid(int count, const long double values[]);
    // The result of ThinPlateSolve on the stored points.
    int Fit();
    double Value(double x, double y) const;
    // Intensity-weighted centroid of the surface in grid coordinates. 0, or -1 when
    // the samples do not sum to a positive value or the centroid falls off the grid.
    int Centroid(double& cx, double& cy, double& sum);

    int MaxGrid;
    double* X;
    double* Y;
    double* Z;
    double* Coef;
    double* Weight;
    int Count = 81;
    int Degree = 3;
    int Smoothing = 0;
};
