/*
 * Exercises file access, path handling and process starting against real files in temporary
 * folders. The atomic-writer tests follow one path: opening a target makes a temporary file, the
 * new content goes there, and Commit moves it to the target, while dropping the writer uncommitted
 * leaves the target alone. Failures are checked twice, by the result and by the text that tells
 * the user the cause. Folder entries are counted afterwards to show that no temporary file stayed
 * behind.
 */
#include "platform/File.h"
#include "platform/FileFaults.h"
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
    // 5 * 2^30 + 3 = 5368709123 does not fit in 32 bits: an offset cut to that width would land at
    // 1073741827, and the size check below would fail.
    const int64_t far = (int64_t{5} << 30) + 3; // sparse: no disk space used
    ASSERT_TRUE(f.WriteExactAt(far, "xyz", 3));
    EXPECT_EQ(f.Size(), far + 3);
    char b[8] = {};
    // The file ends at far + 3, so only two of the eight bytes asked for exist from far + 1.
    // ReadAt reports that count, while ReadExactAt treats the same shortage as failure.
    EXPECT_EQ(f.ReadAt(far + 1, b, sizeof b), 2); // short at the end
    EXPECT_EQ(std::string(b, 2), "yz");
    EXPECT_FALSE(f.ReadExactAt(far + 1, b, sizeof b));
    // A negative offset gives -1, which a caller can tell from the 0 of an ordinary end of file.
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
    // The socket's name must stay short, since the whole path has to fit into the fixed array
    // sun_path.
    const std::string socket = dir.file("socket.st7");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because strcpy below also writes the terminating zero.
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket.c_str());
    // Binding is what creates the socket's entry in the folder; closing the descriptor later does
    // not remove it.
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* kind;
        std::string path;
    } names[] = {{"pipe", fifo.path()}, {"socket", socket}, {"device", "/dev/null"}, {"folder", dir.path()}};
    for (const auto& n : names) {
        // Create is tried too: /dev/null would accept an ordinary open for writing, so a refusal
        // has to come from a check of the file's kind, not from a failing open.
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
    // Opening a pipe for reading normally blocks until a writer comes, so a refusal must not
    // depend on a plain blocking open.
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
        // The inner block ends the writer's life without Commit, so its destructor has to do the
        // cleaning up before the checks below.
        kp::TAtomicFile a(target);
        ASSERT_TRUE(a.IsOpen());
        a.File().WriteExact("new", 3);
    } // dropped: the original stays, the temporary is gone
    EXPECT_EQ(kt::ReadFile(target), "old");
    // One entry is the target itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    {
        kp::TAtomicFile a(target);
        a.File().WriteExact("new!", 4);
        ASSERT_TRUE(a.Commit());
    }
    EXPECT_EQ(kt::ReadFile(target), "new!");
    // The parent folder does not exist, so the writer cannot open. The failure is reported through
    // IsOpen, not by an exception.
    EXPECT_FALSE(kp::TAtomicFile(dir.file("no/dir/x")).IsOpen());
}

TEST(File, AtomicFileWritesThroughLinks)
{
    namespace fs = std::filesystem;
    kt::TempDir dir;
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/t.ini");
    kt::WriteFile(real, "old");
    // A mode set by hand, so that the checks below can tell a kept mode from the default of a
    // newly made file.
    fs::permissions(real, fs::perms(0640));
    // A chain: an absolute link to a relative one.
    fs::create_symlink("real/t.ini", dir.file("one"));
    fs::create_symlink(dir.file("one"), dir.file("two"));
    // The name resolves from two to one to real/t.ini. Renaming a temporary file onto the name
    // given would replace the link itself and leave the real file old.
    ASSERT_TRUE(kp::WriteWholeFile(dir.file("two"), "new text"));
    EXPECT_TRUE(fs::is_symlink(dir.file("two")));
    EXPECT_TRUE(fs::is_symlink(dir.file("one")));
    EXPECT_EQ(kt::ReadFile(real), "new text");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));

    // A second name: the same file takes the content, longer or shorter.
    fs::create_hard_link(real, dir.file("other"));
    // The long text comes first, so the short one has to cut the file: without truncation the tail
    // of the longer text would remain after "short".
    for (const std::string text : {"a much longer text than before", "short"}) {
        ASSERT_TRUE(kp::WriteWholeFile(dir.file("other"), text));
        EXPECT_EQ(kt::ReadFile(real), text);
        // Both names must still lead to one file. A rename would give "other" a file of its own
        // and drop the link count to 1.
        EXPECT_TRUE(fs::equivalent(real, dir.file("other")));
        EXPECT_EQ(fs::hard_link_count(real), 2u);
    }
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), {}), 1);
    // The four entries are real, one, two and other; a temporary file left beside the links would
    // be a fifth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);

    // The link names itself, so following it never reaches a file and the writer must give up
    // instead of going round.
    fs::create_symlink("loop", dir.file("loop"));
    EXPECT_FALSE(kp::TAtomicFile(dir.file("loop")).IsOpen());
}

TEST(Paths, FileNameParts)
{
    // Backslashes count as separators as well, so paths written the Windows way split correctly
    // here.
    EXPECT_EQ(kp::ExtractFilePath("C:\\img\\a.st7"), "C:\\img\\");
    EXPECT_EQ(kp::ExtractFileName("/img/a.b.fit"), "a.b.fit");
    // The dot belongs to the folder img.d. The search for an extension must stop at the last
    // separator.
    EXPECT_EQ(kp::ExtractFileExt("/img.d/a"), "");
    EXPECT_EQ(kp::ExtractFileExt("/img/a.b.fit"), ".fit");
    EXPECT_EQ(kp::ChangeFileExt("/img/a.st7", ".in1"), "/img/a.in1");
    EXPECT_EQ(kp::ChangeFileExt("/img/a", ".bin"), "/img/a.bin");
}

TEST(Paths, ProgramFolderFollowsKestravaHome)
{
    kt::TempDir dir;
    const char* old = std::getenv("KESTRAVA_HOME");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    const std::string saved = old ? old : "";
    ::setenv("KESTRAVA_HOME", dir.path().c_str(), 1);
    // The reset comes after each change of the variable and before the folder is asked for again,
    // so that no folder worked out earlier is used.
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
    // The result carries the spelling found on disk, for the folder as well as the file, since a
    // case-sensitive file system opens nothing else.
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp/lg_tycho.lmp")), dir.file("HIPP/LG_Tycho.LMP"));
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp\\lg_tycho.lmp")), dir.file("HIPP/LG_Tycho.LMP"));
    EXPECT_EQ(kp::FindFileCaseInsensitive(dir.file("hipp/none.dat")), "");
}

TEST(Process, ArgumentsReachTheProgramUninterpreted)
{
    kt::TempDir dir;
    const std::string out = dir.file("out");
    // Text a shell would act on arrives as plain arguments.
    const std::vector<std::string> args = {
        "-c", "import sys; open(sys.argv[1],'w').write('|'.join(sys.argv[2:]))", out, "a b", "$(rm -rf /);x", "*"};
    // With -c, Python puts "-c" in argv[0], so argv[1] is the output path and argv[2:] the three
    // texts under test. A shell would have split "a b" and expanded "*".
    const kp::ProcessResult r = kp::RunAndWait("/usr/bin/python3", args);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(kt::ReadFile(out), "a b|$(rm -rf /);x|*");

    // A program that ran and returned 1 is told apart from one that never started, which the next
    // line checks through started.
    EXPECT_EQ(kp::RunAndWait("/bin/false", {}).exitCode, 1);
    EXPECT_FALSE(kp::RunAndWait("false", {}).started); // a bare name is no configured path
    EXPECT_FALSE(kp::RunAndWait(dir.file("missing"), {}).ok());
}

namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder, subfolders included but not their content. Comparing two
// counts shows whether a writer left something behind.
size_t Entries(const std::string& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

} // namespace

TEST(File, WritersRefuseWhatIsNoRegularFileAndLeaveItAsItWas)
{
    kt::TempDir dir;
    kt::NoRegularFiles nodes(dir, ".txt");
    kt::WriteFile(dir.file("plain.txt"), "plain");
    const size_t entries = Entries(dir.path());
    for (const std::string& path : nodes.All()) {
        SCOPED_TRACE(path);
        // Taken before the attempts and compared after the last one, so a node that was deleted
        // and made anew would be noticed, not only one of another kind.
        const std::string before = kt::NodeIdentity(path);
        const std::string message = " Can not open " + path + " , it is not a regular file ";
        {
            kp::TAtomicFile a(path);
            EXPECT_FALSE(a.IsOpen());
            // The text passed in does not appear in the result: a known cause takes precedence
            // over the caller's wording.
            EXPECT_EQ(a.FailureText("other"), message);
            EXPECT_FALSE(a.Commit());
        }
        const kp::TWriteResult whole = kp::WriteWholeFile(path, "new");
        EXPECT_FALSE(whole.ok);
        EXPECT_EQ(whole.Message("other"), message);
        kp::TStringList list;
        list.Add("COD=B12");
        EXPECT_EQ(list.SaveToFile(path).Message("other"), message);
        EXPECT_FALSE(kp::CopyFile(dir.file("plain.txt"), path));
        EXPECT_EQ(kt::NodeIdentity(path), before);
    }
    // Taking the target's place while the new content was written does not
    // make it a file either.
    const std::string target = dir.file("late.txt");
    kt::WriteFile(target, "old");
    kp::TAtomicFile late(target);
    ASSERT_TRUE(late.File().WriteExact("new", 3));
    // The target was a regular file when the writer opened it, so the check made then is out of
    // date. Commit has to look again before it replaces anything.
    fs::remove(target);
    kt::ScopedFifo lateFifo(target);
    EXPECT_FALSE(late.Commit());
    EXPECT_EQ(late.FailureText("other"), " Can not open " + target + " , it is not a regular file ");
    EXPECT_EQ(fs::status(target).type(), fs::file_type::fifo);
    // The one extra entry is the pipe now at late.txt. The writer is still alive here, so the
    // failed Commit itself has to remove its temporary file.
    EXPECT_EQ(Entries(dir.path()), entries + 1) << "a temporary file was left";
    EXPECT_FALSE(nodes.Fired());
    EXPECT_FALSE(lateFifo.Fired());
}

TEST(File, AtomicFileKeepsTheModeOfTheOriginal)
{
    // The temporary file is made with the original's mode (so nobody reads
    // the new content whom the original kept out) and the replaced file keeps
    // it: 0600 shows the first, 0444 (whose temporary file must be writable)
    // the second.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0444)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        kt::TempDir dir;
        const std::string target = dir.file("t.ini");
        kt::WriteFile(target, "old");
        fs::permissions(target, mode);
        kp::TAtomicFile a(target);
        ASSERT_TRUE(a.IsOpen());
        // For 0444 the temporary file has 0444 | 0600 = 0644; for 0600 the mode stays 0600. After
        // Commit the owner's added write bit must be gone again.
        EXPECT_EQ(fs::status(a.TempPath()).permissions(), mode | fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(a.File().WriteExact("new", 3));
        ASSERT_TRUE(a.Commit());
        EXPECT_EQ(fs::status(target).permissions(), mode);
        EXPECT_EQ(kt::ReadFile(target), "new");
    }
}

// A target with a second name cannot be replaced by a rename without parting the names, so Commit
// copies the content into it. That copy can stop halfway, and the temporary file is then the only
// complete one.
TEST(File, HardLinkedTargetWrittenOnlyInPartKeepsTheWholeCopy)
{
    kt::TempDir dir;
    const std::string target = dir.file("scan.fit");
    const std::string other = dir.file("other.fit");
    const std::string oldContent(3 << 20, 'o');
    std::string newContent(3 << 20, 'n');
    // A different last byte shows that the kept copy reaches its very end and was not cut short.
    newContent[newContent.size() - 1] = 'e';
    kt::WriteFile(target, oldContent);
    fs::create_hard_link(target, other);
    kp::TAtomicFile a(other);
    ASSERT_TRUE(a.File().WriteExact(newContent.data(), newContent.size()));
    const std::string temp = a.TempPath();
    // The disk fails a write of the copy-in after its first mebibyte.
    kp::faults::FailWritesFrom(other, 1 << 20);
    const bool committed = a.Commit();
    // Reset before the checks, so the fault cannot affect later writes even when one of them
    // fails.
    kp::faults::Reset();
    EXPECT_FALSE(committed);
    EXPECT_EQ(a.FailureText("other"),
              " " + other + " was written only in part, its new content is kept in " + temp + " ");
    EXPECT_EQ(kt::ReadFile(temp), newContent);
    const std::string now = kt::ReadFile(target);
    // The first 1048576 bytes are already new, which shows that the failure came in the middle of
    // the copy and not before it.
    EXPECT_EQ(now.substr(0, 1 << 20), newContent.substr(0, 1 << 20));
    EXPECT_TRUE(fs::equivalent(target, other));
}

TEST(File, FolderThatAllowsNoWritingIsNamedAsTheCause)
{
    kt::SmallDisk disk(kt::SmallDisk::Kind::Tmpfs, 1 << 20);
    const std::string target = disk.file("settings.ini");
    kt::WriteFile(target, "old");
    disk.ForbidWriting();
    // Stops here if the ban has no effect for the user running the test, as the checks below would
    // then prove nothing.
    ASSERT_FALSE(kp::TFile().Open(disk.file("probe"), kp::TFile::Mode::Create)) << "the folder still allows writing";
    const std::string folder = target.substr(0, target.rfind('/'));
    const kp::TWriteResult r = kp::WriteWholeFile(target, "new");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Message("other"),
              " Can not write the file " + target + " , the folder " + folder + " does not allow writing ");
    EXPECT_EQ(kt::ReadFile(target), "old");
}
