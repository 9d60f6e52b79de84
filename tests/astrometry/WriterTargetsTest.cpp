// The astrometry side's files (settings, reference stars, the Guide link, the
// settings form's lists), written to a pipe or a device: refused, with the
// readers' message where the writer has one, and left as they were.
#include "astrometry/SettAstromLists.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/SlewFiles.h"
#include "astrometry/Stars.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

TEST(WriterTargets, AstrometryFilesRefuseWhatIsNoRegularFile)
{
    kt::TempDir dir;
    TStars stars;
    TSettAstromModel settings;
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"list", [](const std::string& t) { return WriteListFile(t, {"/media/cd/GSC/"}); }},
        {"folder", [](const std::string& t) { return WriteFolderFile(t, "/media/cd/"); }},
        {"slew_out.dat", [](const std::string& t) { return WriteSlewOutFile(t, SlewOutBytes(10, 20)); }},
        {"reference stars", [&](const std::string& t) { return stars.SaveToFile(t) == 1; }},
        {"settings",
         [&](const std::string& t) {
             try {
                 settings.SaveStringList(t);
             } catch (const std::runtime_error& e) {
                 EXPECT_EQ(std::string(e.what()), " Can not open " + t + " , it is not a regular file ");
                 return false;
             }
             return true;
         }},
    };
    for (const auto& w : writers) {
        ASSERT_TRUE(w.write(dir.file("plain"))) << w.name;
        kt::NoRegularFiles targets(dir, ".dat");
        for (const std::string& t : targets.All()) {
            SCOPED_TRACE(std::string(w.name) + " into " + t);
            const std::string before = kt::NodeIdentity(t);
            EXPECT_FALSE(w.write(t));
            EXPECT_EQ(kt::NodeIdentity(t), before);
        }
        EXPECT_FALSE(targets.Fired());
    }
}

} // namespace
