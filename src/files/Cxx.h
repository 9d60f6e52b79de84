// World coordinates of a drift scan in the plate carree projection and their
// conversion to and from the drift description of the image.
//
// Units: angles in degrees, pixel sizes in mm, focal length in inches,
// SHIFTIME in seconds of time per image line. World axis 1 is the right
// ascension, which changes from row to row (CDELT1, the step per line);
// world axis 2 the declination, which changes from column to column (CDELT2,
// the step per pixel along a line). A declination of 600 or more and a right
// ascension of 740 or more mean "not set".
//
// Cards written (DriftToWcs): a plate carree referenced to the equator
// (CRVAL2 0), so that rows are lines of constant declination and columns
// lines of constant right ascension, as in the drift model; the PC matrix
// sends pixel axis 2 (rows) to the right ascension and pixel axis 1 (columns)
// to the declination. CRPIX is 1-based, as in the file. Standard readers then
// see the sky of the drift model: GetRaAtLine exactly, GetDecAtColumn at the
// centre and both edges (between them within a small part of a pixel, the
// model's arc tangent against the projection's straight line).
//
// Cards read (WcsToDrift): that form when the PC matrix exchanges the axes;
// otherwise the earlier form the program wrote and that of other writers (the
// reference pixel in 0.5 x NAXIS counting, CRVAL2 the declination of the
// reference pixel).
#pragma once
#include <string>

class TCxx {
public:
    TCxx();

    // Every field back to its value after construction; returns 0.
    int Clear();
    int SetWcsValues(const std::string& ctype1, const std::string& ctype2, long double crval1, long double crval2,
                     long double crpix1, long double crpix2, long double cdelt1, long double cdelt2,
                     long double crota1, long double crota2);
    // Height before width.
    int SetCameraValues(long double xPixelSize, long double yPixelSize, long double focalLength, long double naxis2,
                        long double naxis1);
    int SetDriftValues(long double shiftime, long double rightace, long double declinat);

    // World-coordinate fields (and the PC matrix) from the camera and drift
    // fields. Returns 0, or -1
    // when the inputs do not give a usable world coordinate system (position,
    // focal length or pixel size not set): the fields are computed all the same,
    // but they must not be written as standard cards.
    int DriftToWcs();
    // Drift fields from the world-coordinate and camera fields. A SHIFTIME other
    // than 0 is kept. Returns 0.
    int WcsToDrift();

    static long double ShiftTimeToDegrees(long double seconds, long double declination);
    static long double DegreesToShiftTime(long double degrees, long double declination);
    // Degrees covered by one pixel, negative.
    static long double PixelToDegrees(long double focalLength, long double pixelSize);
    static long double PixelToDegrees2(long double focalLength, long double pixelSize);

    std::string CTYPE1;
    std::string CTYPE2;
    long double CRPIX1 = 0;
    long double CRPIX2 = 0;
    long double CRVAL1 = 0;
    long double CRVAL2 = 0;
    long double CDELT1 = 0;
    long double CDELT2 = 0;
    long double CROTA1 = 0;
    long double CROTA2 = 0;
    long double XPixelSize = 0;
    long double YPixelSize = 0;
    long double SHIFTIME = 0;
    long double FocalLength = 0;
    long double RIGHTACE = 0;
    long double DECLINAT = 0;
    long double NAXIS2 = 0;
    long double NAXIS1 = 0;
    long double Pi = 3.14159265358979L;
    // The PC matrix (world axis i from pixel axis j): the unit matrix for the
    // earlier form and for cards without one; DriftToWcs sets the exchange.
    long double PC1_1 = 1;
    long double PC1_2 = 0;
    long double PC2_1 = 0;
    long double PC2_2 = 1;
    // The matrix is the exchange of the two axes (the form DriftToWcs writes).
    bool AxesExchanged() const { return PC1_1 == 0 && PC1_2 == 1 && PC2_1 == 1 && PC2_2 == 0; }

    // Arc seconds per second of time, as the drift model has always used it.
    static constexpr long double SiderealRate = 15.04108444L;
    static constexpr long double MmPerInch = 25.4L;
};
