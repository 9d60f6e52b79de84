// The rows of the program's report list and the hand-over of a solved plate
// to the window's pixel-to-sky model.
//
// Positions in decimal degrees, days of month with their fraction.
#pragma once
#include "astrometry/Stars.h"

#include <memory>
#include <string>
#include <vector>

class TFoto;
class TOneStar;

// The frame's one report list, in report order. Rows are shared so that a
// reader holding a row keeps a valid one when a solution replaces it.
using TReportList = std::vector<std::shared_ptr<TAStarOutputReport>>;

// Every object of the solution's output list (not the reference stars, not
// "Center") becomes a row: a row with exactly its position and date is left
// alone; the first row within 0.0006 degrees in both coordinates (across 0 h
// too), of the same year and month and within 0.0002 days is replaced in
// place; otherwise a row is appended. One message per added or replaced row.
void AssignToReportList(TFoto& foto, TReportList& list, const std::string& imageFile);

// Hands the linear plate constants and the tangent point to the model
// (plate mode 1, the plate's drift-scan axes). The constants are refitted
// about the tangent point the solution moved to, so that the model's centre
// is the computed centre (when that refit is not possible they are taken as
// they are), and expressed in the model's own offsets, so that every pixel
// has the position the plate gives it.
void AssignToOneStar(TFoto& foto, TOneStar& star);
