// Headers we write, with pixel rows appended, read by netpbm's sbigtopgm
// (an SBIG ST-x reader nobody here wrote): same width, height and pixels,
// before and after the header is rewritten in place.
#include "files/FileInfo.h"

#include "platform/File.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kSbigToPgm = "/usr/bin/sbigtopgm";

struct Pgm {
    int width = 0, height = 0, maxval = 0;
    std::vector<uint16_t> pixels;
};

// A binary PGM as sbigtopgm writes it: "P5", width, height, maxval, each
// followed by one whitespace byte, then big-endian 16-bit samples.
Pgm ParsePgm(const std::string& b)
{
    Pgm p;
    size_t pos = 0;
    auto token = [&]() {
        while (pos < b.size() && isspace(static_cast<unsigned char>(b[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < b.size() && !isspace(static_cast<unsigned char>(b[pos])))
            ++pos;
        return b.substr(start, pos - start);
    };
    if (token() != "P5")
        return p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    p.maxval = std::stoi(token());
    ++pos; // the one whitespace byte before the samples
    for (; pos + 1 < b.size(); pos += 2)
        p.pixels.push_back(
            static_cast<uint16_t>(static_cast<unsigned char>(b[pos]) << 8 | static_cast<unsigned char>(b[pos + 1])));
    return p;
}

Pgm RunSbigToPgm(const std::string& file)
{
    std::string out, err;
    const int rc = kt::RunTool(kSbigToPgm, {file}, &out, &err);
    EXPECT_EQ(rc, 0) << err;
    return ParsePgm(out);
}

TEST(SbigHeaderNetpbm, WrittenHeaderAndRowsReadByAnIndependentReader)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("scan.st7");
    const int w = 7, h = 5;
    std::vector<uint16_t> values;
    const uint16_t edges[] = {0, 1, 255, 256, 32767, 32768, 65534, 65535};
    for (int i = 0; i < w * h; ++i)
        values.push_back(i < 8 ? edges[i] : static_cast<uint16_t>(i * 1871));

    TFileInfo fi;
    fi.SetWidth(w);
    fi.SetHeight(h);
    ASSERT_EQ(fi.WriteFileInfo(name, 1), 0);
    std::string rows;
    for (uint16_t v : values) {
        rows += static_cast<char>(v & 0xFF);
        rows += static_cast<char>(v >> 8);
    }
    {
        kp::TFile f;
        ASSERT_TRUE(f.Open(name, kp::TFile::Mode::ReadWrite));
        ASSERT_TRUE(f.WriteExactAt(2048, rows.data(), rows.size()));
    }

    Pgm p = RunSbigToPgm(name);
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.maxval, 65535); // our Sat_level
    EXPECT_EQ(p.pixels, values);

    // Rewritten in place with other, longer items: the same image.
    TFileInfo again;
    ASSERT_EQ(again.ReadFileInfo(name), 0);
    again.SetObserver("An observer with a long name, to move every later line");
    again.SetNote("Sekunden je Reihe 0.25");
    ASSERT_EQ(again.WriteFileInfo(name, 1), 0);
    p = RunSbigToPgm(name);
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.pixels, values);
}

} // namespace
