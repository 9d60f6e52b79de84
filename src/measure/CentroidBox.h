// The quick intensity-weighted centroid of a square box of a band of lines.
#pragma once
#include <cstdint>

// x: column, y: row within the band; n: side of the box; firstLine: the image
// line of band row 0; background is subtracted from every pixel (negative
// weights count). rowLength pixels per band row, pixelCount pixels in the band.
// A box whose centre lies near the left or top edge is moved in so it starts
// at 0. Gives X (column) and Y (image line) and S, the sum of the weights.
// Returns 1, or 0 (X, Y and S unchanged) when the box reaches past the band
// or the weights sum to zero.
int CentroidBox(int x, int y, int n, int firstLine, int background, int rowLength, const uint16_t* pixels,
                int64_t pixelCount, long double& X, long double& Y, long double& S);
