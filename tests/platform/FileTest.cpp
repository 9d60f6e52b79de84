#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using kp::TFile;

TEST(File, OffsetsBeyondFourGigabytesAndShortCounts)
{
    kt::TempDir dir;
    TFile f;
    ASSERT_TRUE(f.Open(dir.file("big"), TFile::Mode::Create));
    const int64_t far = (int64_t{5} << 30) + 3; // sparse: no disk space used
    ASSERT_TRUE(f.WriteExactAt(far, "xyz", 3));
    EXPECT_EQ(f.Size(), far + 3);
    char b[8] = {};
    EXPECT_EQ(f.ReadAt(far + 1, b, sizeof b), 2); // short at the end
    EXPECT_EQ(std::string(b, 2), "yz");
    EXPECT_FALSE(f.ReadExactAt(far + 1, b, sizeof b));
    EXPECT_EQ(f.ReadAt(-1, b, 1), -1);
    TFile missing;
    EXPECT_FALSE(missing.Open(dir.file("none"), TFile::Mode::Read));
    EXPECT_EQ(missing.Read(b, 1), -1);
    EXPECT_FALSE(TFile().Open(dir.path(), TFile::Mode::Read)); // a folder is no file
}

TEST(File, WhatIsNoRegularFileIsRefusedAtOnceInEveryMode)
{
    kt::TempDir dir;
    kt::ScopedFifo fifo(dir.file("pipe.fit"));
    const std::string socket = dir.file("socket.st7");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* kind;
        std::string path;
    } names[] = {{"pipe", fifo.path()}, {"socket", socket}, {"device", "/dev/null"}, {"folder", dir.path()}};
    for (const auto& n : names) {
        for (TFile::Mode mode : {TFile::Mode::Read, TFile::Mode::ReadWrite, TFile::Mode::Create}) {
            TFile f;
            EXPECT_FALSE(f.Open(n.path, mode)) << n.kind << " mode " << static_cast<int>(mode);
            EXPECT_FALSE(f.IsOpen()) << n.kind;
        }
        std::string bytes;
        EXPECT_FALSE(kp::ReadWholeFile(n.path, bytes)) << n.kind;
        EXPECT_TRUE(kp::IsNotRegularFile(n.path)) << n.kind;
        // The lists' reader names the file and why.
        try {
            kp::TStringList().LoadFromFile(n.path);
            ADD_FAILURE() << n.kind << " was read";
        } catch (const kp::EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), " Can not open " + n.path + " , it is not a regular file ") << n.kind;
        }
    }
    EXPECT_FALSE(fifo.Fired()) << "an open waited on the pipe";
    ::close(s);
    // A missing name and a regular file are not taken for one.
    EXPECT_FALSE(kp::IsNotRegularFile(dir.file("none")));
    kt::WriteFile(dir.file("plain"), "x");
    EXPECT_FALSE(kp::IsNotRegularFile(dir.file("plain")));
}

TEST(File, AtomicFileReplacesOnlyOnCommit)
{
    kt::TempDir dir;
    const std::string target = dir.file("t.st7");
    kt::WriteFile(target, "old");
    {
        kp::TAtomicFile a(target);
        ASSERT_TRUE(a.IsOpen());
        a.File().WriteExact("new", 3);
    } // dropped: the original stays, the temporary is gone
    EXPECT_EQ(kt::ReadFile(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    {
        kp::TAtomicFile a(target);
        a.File().WriteExact("new!", 4);
        ASSERT_TRUE(a.Commit());
    }
    EXPECT_EQ(kt::ReadFile(target), "new!");
    EXPECT_FALSE(kp::TAtomicFile(dir.file("no/dir/x")).IsOpen());
}

TEST(File, AtomicFileWritesThroughLinks)
{
    namespace fs = std::filesystem;
    kt::TempDir dir;
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/t.ini");
    kt::WriteFile(real, "old");
    fs::permissions(real, fs::perms(0640));
    // A chain: an absolute link to a relative one.
    fs::create_symlink("real/t.ini", dir.file("one"));
    fs::create_symlink(dir.file("one"), dir.file("two"));
    ASSERT_TRUE(kp::WriteWholeFile(dir.file("two"), "new text"));
    EXPECT_TRUE(fs::is_symlink(dir.file("two")));
    EXPECT_TRUE(fs::is_symlink(dir.file("one")));
    EXPECT_EQ(kt::ReadFile(real), "new text");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));

    // A second name: the same file takes the content, longer or shorter.
    fs::create_hard_link(real, dir.file("other"));
    for (const std::string text : {"a much longer text than before", "short"}) {
        ASSERT_TRUE(kp::WriteWholeFile(dir.file("other"), text));
        EXPECT_EQ(kt::ReadFile(real), text);
        EXPECT_TRUE(fs::equivalent(real, dir.file("other")));
        EXPECT_EQ(fs::hard_link_count(real), 2u);
    }
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);

    fs::create_symlink("loop", dir.file("loop"));
    EXPECT_FALSE(kp::TAtomicFile(dir.file("loop")).IsOpen());
}

TEST(Paths, FileNameParts)
{
    EXPECT_EQ(kp::ExtractFilePath("C:\\img\\a.st7"), "C:\\img\\");
    EXPECT_EQ(kp::ExtractFileName("/img/a.b.fit"), "a.b.fit");
    EXPECT_EQ(kp::ExtractFileExt("/img.d/a"), "");
    EXPECT_EQ(kp::ExtractFileExt("/img/a.b.fit"), ".fit");
    EXPECT_EQ(kp::ChangeFileExt("/img/a.st7", ".in1"), "/img/a.in1");
    EXPECT_EQ(kp::ChangeFileExt("/img/a", ".bin"), "/img/a.bin");
}

TEST(Paths, ProgramFolderFollowsKestravaHome)
{
    kt::TempDir dir;
    const char* old = std::getenv("KESTRAVA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("KESTRAVA_HOME", dir.path().c_str(), 1);
    kp::ResetProgramFolder();
    EXPECT_EQ(kp::ProgramFolder(), dir.path() + "/");
    EXPECT_EQ(kp::ProgramFile("set\\history.ini"), dir.path() + "/set/history.ini");
    ::setenv("KESTRAVA_HOME", saved.c_str(), 1);
    kp::ResetProgramFolder();
}

TEST(Paths, OutsideFilesAreFoundWhateverTheirCase)
{
    kt::TempDir dir;
    std::filesystem::create_directories(dir.file("HIPP"));
    kt::WriteFile(dir.file("HIPP/LG_Tycho.LMP"), "x");
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp/lg_tycho.lmp")), dir.file("HIPP/LG_Tycho.LMP"));
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp\\lg_tycho.lmp")), dir.file("HIPP/LG_Tycho.LMP"));
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp/none.dat")), "");
}

TEST(Process, ArgumentsReachTheProgramUninterpreted)
{
    kt::TempDir dir;
    const std::string out = dir.file("out");
    // Text a shell would act on arrives as plain arguments.
    const std::vector<std::string> args = {"-c", "import sys; open(sys.argv[1],'w').write('|'.join(sys.argv[2:]))", out,
                                           "a b", "$(rm -rf /);x", "*"};
    const kp::ProcessResult r = kp::RunAndWait("/usr/bin/python3", args);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(kt::ReadFile(out), "a b|$(rm -rf /);x|*");

    EXPECT_EQ(kp::RunAndWait("/bin/false", {}).exitCode, 1);
    EXPECT_FALSE(kp::RunAndWait("false", {}).started); // a bare name is no configured path
    EXPECT_FALSE(kp::RunAndWait(dir.file("missing"), {}).ok());
}
