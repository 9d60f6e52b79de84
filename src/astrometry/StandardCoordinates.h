// Standard coordinates: the tangent-plane projections of the plate solution.
//
// Right ascension and declination in decimal degrees; xi and eta in radians of
// the tangent plane about (RA0, Dec0). xi grows toward decreasing right
// ascension (the opposite sign to the textbook gnomonic xi), eta toward north.
// The inverse functions do not bring RA into 0..360.
//
// Each returns false where the projection is not defined: for the gnomonic
// pair a star 90 degrees or more from the tangent point, for the drift-scan
// pair a tangent point at a pole or a declination difference of 90 degrees
// or more. The results are then 0 (forward) or the tangent point (inverse).
#pragma once

// The gnomonic projection, for ordinary images.
bool Equstd(long double ra0, long double dec0, long double ra, long double dec, long double& xi, long double& eta);
bool Stdequ(long double ra0, long double dec0, long double xi, long double eta, long double& ra, long double& dec);

// The drift-scan projection: xi = -cos(Dec0) (RA - RA0), eta = tan(Dec - Dec0),
// for a fixed telescope that lets the sky drift along the lines.
bool EqustdDriftScan(long double ra0, long double dec0, long double ra, long double dec, long double& xi,
                     long double& eta);
bool StdequDriftScan(long double ra0, long double dec0, long double xi, long double eta, long double& ra,
                     long double& dec);
