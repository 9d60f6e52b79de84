// The stars of a 1 x 1 degree field from a synthetic USNO-A zone of 10 million
// records with its .acc index, against wcstools' scat reading the same files
// for the same field and listing them, in the same run: our reader as a whole
// process that lists the stars (tools/usno_stars), and as a function call
// (TUData::ReadStars). Prints the ratios of the mean times, ours / scat
// (target: at most 0.5 for the process).
#include "paired.h"

#include "catalogues/UData.h"

#include "platform/File.h"
#include "platform/Paths.h"
#include "synthetic/CatalogueFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long long Records = 10000000;
constexpr double Ra0 = 90, Dec0 = 3.75, Half = 0.5; // degrees: 6h, zone 0900 (Dec 0 to +7.5)

const std::string& Folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrava-bench-usno-10M";
        std::filesystem::create_directories(dir);
        const std::string cat = dir + "/zone0900.cat";
        if (kp::FileSize(cat) != Records * 12 || !kp::FileExists(dir + "/zone0900.acc")) {
            std::cerr << "writing " << cat << " (" << Records << " records)\n";
            kf::WriteUsnoZone(cat, dir + "/zone0900.acc", 900, Records, 2024);
        }
        ::setenv("UA2_PATH", dir.c_str(), 1);
        return dir;
    }();
    return folder;
}

int ReadOurs()
{
    static TUData data;
    data.Drives = {Folder()};
    const double halfRa = Half / std::cos(Dec0 * M_PI / 180);
    data.SetFilter(true, (Ra0 - halfRa) / 15, (Ra0 + halfRa) / 15, Dec0 - Half, Dec0 + Half, 0, -5, 30);
    if (data.ReadStars() != 1)
        throw std::runtime_error("ReadStars failed");
    return data.GetCount();
}

// Runs a program with its output to a file, and waits for it.
void Spawn(std::vector<std::string> args, const std::string& out)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

// scat -c ua2 -d -n 10000 -r -1800 06:00:00 +03:45:00 J2000 (a negative -r is
// the half-width of a box; room for 10,000 stars, the field has under 4000).
void RunScat(const std::string& out)
{
    Spawn({"/usr/bin/scat", "-c", "ua2", "-d", "-n", "10000", "-r", "-1800", "06:00:00", "+03:45:00", "J2000"}, out);
}

// The same field through our reader in a process of its own (built beside the program).
void RunOurs(const std::string& out)
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    Spawn({(exe.parent_path().parent_path() / "usno_stars").string(), Folder(), std::to_string(Ra0),
           std::to_string(Dec0), std::to_string(Half)},
          out);
}

int CountLines(const std::string& path, const std::string& prefix)
{
    std::string text;
    kp::ReadWholeFile(path, text);
    text.insert(0, "\n");
    int n = 0;
    for (size_t p = 0; (p = text.find("\n" + prefix, p)) != std::string::npos; ++p)
        n += p + 1 < text.size() && text[p + 1] != '\n';
    return n;
}

} // namespace

int main()
{
    Folder();
    paired::PrintLoad("before");
    const std::string ours = Folder() + "/ours.out", scat = Folder() + "/scat.out";
    RunOurs(ours);
    RunScat(scat);
    std::printf("usno_field: stars listed, usno_stars %d, scat %d, TUData::ReadStars %d\n", CountLines(ours, ""),
                CountLines(scat, "0900."), ReadOurs());
    constexpr int Pairs = 61;
    const paired::TFigure process = paired::Pairs(
        Pairs, [] { RunOurs("/dev/null"); }, [] { RunScat("/dev/null"); });
    const bool met = paired::Verdict("usno_field: process usno_stars / scat", process, 0.5);
    const paired::TFigure call = paired::Pairs(
        Pairs, [] { benchmark::DoNotOptimize(ReadOurs()); }, [] { RunScat("/dev/null"); });
    std::printf("usno_field: function TUData::ReadStars / scat: %s\n", paired::Text(call).c_str());
    paired::PrintLoad("after");
    return met ? 0 : 1;
}
