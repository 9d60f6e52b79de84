// The reference-star file (".bin") from bytes. A file that is refused leaves
// the lists and the header values as they were; one that is read is written
// and reads again with as many entries and the same file bytes.
#include "astrometry/Stars.h"

#include "platform/File.h"
#include "platform/ScriptedDialogs.h"

#include "synthetic/CatalogueFixtures.h"

#include <cstdint>
#include <cstdio>
#include <string>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    kp::ScopedScriptedDialogs quiet;
    const std::string dir = argv[1];
    TStars stars;
    stars.RA0 = 150.25;
    stars.Dec0 = -20.5;
    stars.Background = 812;
    kf::Random rnd(7);
    for (int n = 0; n < 3; ++n) {
        std::remove((dir + "/seed" + std::to_string(n)).c_str());
        if (stars.SaveToFile(dir + "/seed" + std::to_string(n)) != 1)
            return 1;
        stars.AddStar(n % 2, "star " + std::to_string(n), rnd.Uniform(), -rnd.Uniform(), 150 + rnd.Uniform(),
                      -20 + rnd.Uniform(), 100 * rnd.Uniform(), 1e6 * rnd.Uniform(), 2002, 7, 30.5 + n,
                      1e5 * rnd.Uniform(), 12.5, 1);
    }
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* quiet = new kp::ScopedScriptedDialogs;
    static const std::string dir = kf::FuzzFolder("fuzz-stars") + "/";
    quiet->Reset();
    kf::WriteBytes(dir + "in.bin", std::string(reinterpret_cast<const char*>(data), size));

    TStars stars;
    stars.RA0 = 1;
    stars.Dec0 = 2;
    stars.Background = 3;
    stars.AddStar(1, "kept", 0, 0, 1, 2, 3, 4, 2000, 1, 1, 5, 6, 1);
    const int r = stars.LoadFromFile(dir + "in.bin");
    if (r != 1) {
        if (r != -1 || stars.StarList.size() != 1 || stars.StarList[0].Name != "kept" || stars.RA0 != 1 ||
            stars.Dec0 != 2 || stars.Background != 3 || quiet->Messages().size() != 1)
            __builtin_trap();
        return 0;
    }
    // Written, read and written again: the same bytes.
    std::string first, second;
    std::remove((dir + "out1.bin").c_str());
    std::remove((dir + "out2.bin").c_str());
    TStars again;
    if (stars.SaveToFile(dir + "out1.bin") != 1 || again.LoadFromFile(dir + "out1.bin") != 1 ||
        again.StarList.size() != stars.StarList.size() || again.SaveToFile(dir + "out2.bin") != 1 ||
        !kp::ReadWholeFile(dir + "out1.bin", first) || !kp::ReadWholeFile(dir + "out2.bin", second) ||
        first != second)
        __builtin_trap();
    return 0;
}
#endif
