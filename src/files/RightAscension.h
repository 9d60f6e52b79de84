// Right ascension in degrees: the one place that folds it into [0, 360) and
// takes differences the shorter way round, so that a strip across 0 h is
// handled like any other. Everything the program shows, writes or hands over
// goes through FoldRa; everything it compares goes through RaDiff or RaNear.
//
// A value already in [0, 360) comes back from FoldRa unchanged, and an RA
// within half a turn of the reference comes back from RaNear unchanged, so
// that fields away from 0 h keep every figure to the last bit. Non-finite
// values pass through as given.
#pragma once

// ra in [0, 360).
long double FoldRa(long double ra);

// a - b brought into (-180, 180].
long double RaDiff(long double a, long double b);

// ra moved by whole turns to lie within half a turn of ref.
long double RaNear(long double ra, long double ref);
