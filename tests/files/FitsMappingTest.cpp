// Number, date and angle texts of the FITS mappings. Expected texts are the
// mapping's own worked examples; the carried seconds and the small-number
// exponent form are this program's decisions.
#include "files/FitsMapping.h"

#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FitsTexts, FloatToFitsString)
{
    struct Row {
        long double v;
        const char* text;
    } rows[] = {
        {2000, "2000.0000"},
        {32768, "32768.00000"},
        {1, "1.00"},
        {0.5L, "0.500"},
        {60, "60.00"},
        {0.17140030555676L, "0.1714003055567600"},
        {-0.000203016541582L, "-0.000203016541582"},
        {90.009L, "90.009000"},
        {-0.0L, "0.00"},
        {0.00001L, "0.0000100"},
        {1e-6L, "1E-6"},
        {-1.5e-6L, "-1.5E-6"},
        {1e20L, "1E20"},
        {std::numeric_limits<long double>::infinity(), ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FloatToFitsString(r.v), r.text) << static_cast<double>(r.v);
}

TEST(FitsTexts, DateSbigToFits)
{
    struct Row {
        const char* sbig;
        // Years of two digits split at 50: 50 gives 1950, 49 gives 2049. Three digits count from
        // 1900, so 100 is 2000, and four digits are taken as they are. Among the bad dates, day
        // 257 would pass as 1 if it were cut to eight bits.
        const char* fits;
    } rows[] = {{"07/30/02", "2002-07-30"}, {"12/31/99", "1999-12-31"},   {"01/01/50", "1950-01-01"},
                {"01/01/49", "2049-01-01"}, {"01/01/100", "2000-01-01"},  {"01/01/101", "2001-01-01"},
                {"7/30/02", "2002-07-30"},  {"07/30/2002", "2002-07-30"}, {"02/29/24", "2024-02-29"}};
    for (const Row& r : rows)
        EXPECT_EQ(DateSbigToFits(r.sbig), r.fits) << r.sbig;
    // Days past the month's end: 2001 is no leap year.
    for (const char* bad :
         {"ab/01/02", "13/01/02", "07/32/02", "07-30-02", "", "02/30/24", "06/31/02", "02/29/01", "01/257/20"})
        EXPECT_THROW(DateSbigToFits(bad), kp::EConvertError) << bad;
}

TEST(FitsTexts, DateFitsToSbig)
{
    struct Row {
        const char* fits;
        const char* sbig;
        // The year 2000 is written as 100, while 2001 becomes 01. A text that can not be read
        // gives 01/01/00 and the message; the other rows must stay silent.
        bool message;
    } rows[] = {
        {"2002-07-30", "07/30/02", false},
        {"2000-01-15", "01/15/100", false},
        {"2001-03-04T05:06:07", "03/04/01", false},
        {"1950-06-01", "06/01/50", false},
        {"12/31/99", "12/31/99", false},
        // The old FITS form DD/MM/YY, unmistakable when the day is above 12.
        {"30/07/02", "07/30/02", false},
        {"abcd-07-30", "01/01/00", true},
        {"2002-7", "01/01/00", true},
    };
    for (const Row& r : rows) {
        // Created anew for each row, so a message from one row does not count for the next.
        kp::ScopedScriptedDialogs dialogs;
        EXPECT_EQ(DateFitsToSbig(r.fits), r.sbig) << r.fits;
        EXPECT_EQ(dialogs.Messages(),
                  r.message ? std::vector<std::string>{" Can not find DATE-OBS, set it to 2000-01-01 "}
                            : std::vector<std::string>{})
            << r.fits;
    }
}

TEST(FitsTexts, FormatDMS)
{
    struct Row {
        long double v;
        const char* text;
    } rows[] = {
        {5.5L, " 5 30  0.000 "},
        {-5.5L, "- 5 30  0.000 "},
        {123.456L, "123 27 21.600 "},
        {0, " 0  0  0.000 "},
        {1000, "1000  0  0.000 "},
        {278.11719L / 15, "18 32 28.126 "},
        // Seconds that round to 60 carry into the minutes.
        {12.999999999L, "13  0  0.000 "},
        {-0.25L, "- 0 15  0.000 "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FormatDMS(r.v), r.text) << static_cast<double>(r.v);
}

} // namespace
