// The report side's files written to a pipe or a device: refused with the
// readers' message, and left as they were.
#include "report/MPCDetais.h"
#include "report/ReportFiles.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(WriterTargets, ReportFilesRefuseWhatIsNoRegularFile)
{
    kt::TempDir dir;
    kt::NoRegularFiles targets(dir, ".ini");
    for (const std::string& t : targets.All()) {
        SCOPED_TRACE(t);
        const std::string before = kt::NodeIdentity(t);
        MPCDetais details;
        try {
            details.SaveToFile(t);
            ADD_FAILURE() << "written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), " Can not open " + t + " , it is not a regular file ");
        }
        EXPECT_EQ(kt::NodeIdentity(t), before);
    }
    EXPECT_FALSE(targets.Fired());
}

} // namespace
