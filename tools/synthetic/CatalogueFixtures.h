// Synthetic catalogue files in the layouts the readers take: the GSC region
// index, GSC region files (FITS ASCII tables), USNO-A zone and index files and
// the Guide disc's Tycho blocks. Shared by tools/gen_catalogues, the tests and
// the benchmarks; header-only so that each can include it.
#pragma once
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace kf {

// Deterministic pseudo-random numbers (splitmix64), the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t state_;
};

// Right-aligned fixed-point text of a given width (locale-free).
inline std::string Fixed(double v, int width, int decimals)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}
inline std::string Int(long long v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}
inline void PutLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLe16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void PutBe32(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------- GSC index

struct IndexRegion {
    float raLow, raHigh, decLow, decHigh; // degrees
    uint16_t region;
};

// The last region number of each declination zone of the GSC 1.1 discs, north
// zones from the equator up, then south zones from the equator down.
inline const std::array<int, 24>& ZoneLastRegion()
{
    static const std::array<int, 24> z = {593,  1177, 1728, 2258, 2780, 3245, 3651, 4013, 4293, 4491, 4614, 4662,
                                          5259, 5837, 6411, 6988, 7522, 8021, 8463, 8839, 9133, 9345, 9489, 9537};
    return z;
}

// 9537 regions that tile the sky: each 7.5-degree zone holds as many regions as
// the zone table gives it, in four rows of 1.875 degrees, each row cut into
// equal RA cells (never narrower than 1.5 degrees).
inline std::vector<IndexRegion> SyntheticRegions()
{
    std::vector<IndexRegion> out;
    int previous = 0;
    for (int z = 0; z < 24; ++z) {
        const int count = ZoneLastRegion()[static_cast<size_t>(z)] - previous;
        previous = ZoneLastRegion()[static_cast<size_t>(z)];
        const bool north = z < 12;
        const int k = north ? z : z - 12;
        const double bandLow = north ? 7.5 * k : -7.5 * (k + 1);
        double w[4], sum = 0;
        for (int r = 0; r < 4; ++r) {
            w[r] = std::cos((bandLow + 1.875 * (r + 0.5)) * M_PI / 180);
            sum += w[r];
        }
        int cells[4], used = 0;
        for (int r = 0; r < 4; ++r) {
            cells[r] = std::max(1, static_cast<int>(std::floor(count * w[r] / sum)));
            used += cells[r];
        }
        for (int r = 0; used < count; r = (r + 1) % 4, ++used)
            ++cells[r];
        for (int r = 0; r < 4; ++r) {
            const float dLow = static_cast<float>(bandLow + 1.875 * r);
            const float dHigh = static_cast<float>(bandLow + 1.875 * (r + 1));
            for (int c = 0; c < cells[r]; ++c) {
                IndexRegion g;
                g.raLow = static_cast<float>(360.0 * c / cells[r]);
                g.raHigh = static_cast<float>(360.0 * (c + 1) / cells[r]);
                g.decLow = dLow;
                g.decHigh = dHigh;
                g.region = static_cast<uint16_t>(out.size() + 1);
                out.push_back(g);
            }
        }
    }
    return out;
}

inline std::string IndexBytes(const std::vector<IndexRegion>& regions)
{
    std::string out;
    for (const IndexRegion& g : regions) {
        for (float f : {g.raLow, g.raHigh, g.decLow, g.decHigh}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            PutLe32(out, u);
        }
        PutLe16(out, g.region);
    }
    return out;
}

// ---------------------------------------------------------------- GSC region files

struct GscRow {
    int number = 1;
    double ra = 0, dec = 0; // degrees
    double posError = 0.3;  // arc seconds
    double mag = 12, magError = 0.2;
    int band = 0, cls = 0;
    std::string plate = "00AB";
    char multiple = 'F';
};

//   0....5....1....5....2....5....3....5....4....
//   NNNNNRRRRRRRRRDDDDDDDDDPPPPPMMMMMEEEEBBCPPPPM
inline std::string RegionRow(const GscRow& r)
{
    std::string s = Int(r.number, 5) + Fixed(r.ra, 9, 5) + Fixed(r.dec, 9, 5) + Fixed(r.posError, 5, 1) +
                    Fixed(r.mag, 5, 2) + Fixed(r.magError, 4, 2) + Int(r.band, 2) + Int(r.cls, 1);
    std::string plate = r.plate;
    plate.resize(4, ' ');
    s += plate;
    s += r.multiple;
    if (s.size() != 45)
        throw std::runtime_error("region row is not 45 characters: " + s);
    return s;
}

// A header card from its whole text, cut or padded to 80 characters.
inline std::string CardText(const std::string& text)
{
    std::string c = text.substr(0, 80);
    c.resize(80, ' ');
    return c;
}

inline std::string Card(const std::string& key, const std::string& value, bool text = false)
{
    std::string k = key;
    k.resize(8, ' ');
    std::string c = k + "= ";
    if (text) {
        std::string v = value;
        if (v.size() < 8)
            v.resize(8, ' ');
        c += "'" + v + "'";
    } else {
        c += std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
    }
    c.resize(80, ' ');
    return c;
}

inline void PadBlock(std::string& s, char fill)
{
    if (s.size() % 2880)
        s.append(2880 - s.size() % 2880, fill);
}

// A header of these cards and END, padded with blanks to whole blocks.
inline std::string HeaderOf(const std::vector<std::string>& cards)
{
    std::string h;
    for (const std::string& c : cards)
        h += CardText(c);
    h += CardText("END");
    PadBlock(h, ' ');
    return h;
}

// A region file as the GSC 1.1 distributes it: a primary header block, a
// two-block TABLE extension header, then the 45-byte rows from byte 8640,
// padded with blanks to whole blocks.
inline std::string RegionFile(const std::vector<GscRow>& rows, int region = 1)
{
    std::string s = Card("SIMPLE", "T") + Card("BITPIX", "8") + Card("NAXIS", "0") + Card("EXTEND", "T");
    s += std::string("END").append(77, ' ');
    PadBlock(s, ' ');
    std::string h = Card("XTENSION", "TABLE", true) + Card("BITPIX", "8") + Card("NAXIS", "2") + Card("NAXIS1", "45") +
                    Card("NAXIS2", std::to_string(rows.size())) + Card("PCOUNT", "0") + Card("GCOUNT", "1") +
                    Card("TFIELDS", "10") + Card("EXTNAME", "GSC_REGION_" + std::to_string(region), true);
    const struct {
        const char *name, *form, *unit;
        int col;
    } cols[] = {{"GSC_ID", "I5", "", 1},           {"RA_DEG", "F9.5", "DEGREES", 6}, {"DEC_DEG", "F9.5", "DEGREES", 15},
                {"POS_ERR", "F5.1", "ARCSEC", 24}, {"MAG", "F5.2", "MAG", 29},       {"MAG_ERR", "F4.2", "MAG", 34},
                {"MAG_BAND", "I2", "", 38},        {"CLASS", "I1", "", 40},          {"PLATE_ID", "A4", "", 41},
                {"MULTIPLE", "A1", "", 45}};
    for (size_t i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i + 1);
        h += Card("TTYPE" + n, cols[i].name, true) + Card("TBCOL" + n, std::to_string(cols[i].col)) +
             Card("TFORM" + n, cols[i].form, true);
        if (*cols[i].unit)
            h += Card("TUNIT" + n, cols[i].unit, true);
    }
    h += std::string("END").append(77, ' ');
    PadBlock(h, ' ');
    if (h.size() != 5760)
        throw std::runtime_error("table header is not two blocks");
    s += h;
    for (const GscRow& r : rows)
        s += RegionRow(r);
    PadBlock(s, ' ');
    return s;
}

// count stars numbered 1..count inside the region's box.
inline std::vector<GscRow> SyntheticRegionRows(const IndexRegion& g, int count, uint64_t seed)
{
    Random rnd(seed);
    std::vector<GscRow> rows;
    for (int i = 1; i <= count; ++i) {
        GscRow r;
        r.number = i;
        r.ra = g.raLow + (g.raHigh - g.raLow) * rnd.Uniform();
        r.dec = g.decLow + (g.decHigh - g.decLow) * rnd.Uniform();
        r.posError = 0.1 * rnd.Between(1, 20);
        r.mag = 0.01 * rnd.Between(600, 1500);
        r.magError = 0.01 * rnd.Between(10, 40);
        r.band = rnd.Between(0, 18);
        r.cls = rnd.Between(0, 1) * 3;
        r.plate = "0" + std::to_string(rnd.Between(100, 999));
        r.multiple = rnd.Between(0, 9) == 0 ? 'T' : 'F';
        rows.push_back(r);
    }
    return rows;
}

// ---------------------------------------------------------------- USNO-A zones

struct UsnoRecord {
    int32_t ra, spd, mag; // 0.01", 0.01", magnitude word
};

inline void AppendUsno(std::string& out, const UsnoRecord& r)
{
    PutBe32(out, static_cast<uint32_t>(r.ra));
    PutBe32(out, static_cast<uint32_t>(r.spd));
    PutBe32(out, static_cast<uint32_t>(r.mag));
}

inline int32_t UsnoMagWord(int blue10, int red10, bool flagged = false)
{
    return (flagged ? 1000000000 : 0) + blue10 * 1000 + red10;
}

// The accelerator lines: quarter hour, the number (from 1) of its first record
// and its record count; characters 6-17 hold the first record.
class UsnoAccBuilder {
public:
    void Add(int32_t ra)
    {
        const int q = std::min(95, static_cast<int>(ra / (5400000 / 4)));
        ++counts_[static_cast<size_t>(q)];
    }
    std::string Text() const
    {
        std::string s;
        long long first = 1;
        for (int q = 0; q < 96; ++q) {
            s += Fixed(q / 4.0, 5, 2) + Int(first, 12) + Int(counts_[static_cast<size_t>(q)], 12) + "\n";
            first += counts_[static_cast<size_t>(q)];
        }
        return s;
    }

private:
    std::array<long long, 96> counts_{};
};

inline std::string UsnoAcc(const std::vector<UsnoRecord>& sorted)
{
    UsnoAccBuilder b;
    for (const UsnoRecord& r : sorted)
        b.Add(r.ra);
    return b.Text();
}

// A zone of count stars spread evenly over RA (sorted) and at random over the
// zone's 7.5 degrees of declination, written straight to the two files.
inline void WriteUsnoZone(const std::string& catPath, const std::string& accPath, int zone, long long count,
                          uint64_t seed)
{
    Random rnd(seed);
    UsnoAccBuilder acc;
    std::ofstream cat(catPath, std::ios::binary | std::ios::trunc);
    std::string chunk;
    const double raUnits = 24.0 * 5400000;
    const double spdLow = zone * 0.1 * 360000;
    for (long long i = 0; i < count; ++i) {
        UsnoRecord r;
        r.ra = static_cast<int32_t>(std::floor((i + rnd.Uniform()) / count * raUnits));
        r.spd = static_cast<int32_t>(spdLow + rnd.Uniform() * 7.5 * 360000);
        r.mag = UsnoMagWord(rnd.Between(80, 210), rnd.Between(80, 210), rnd.Between(0, 99) == 0);
        if (rnd.Between(0, 9) == 0)
            r.mag = -r.mag;
        AppendUsno(chunk, r);
        acc.Add(r.ra);
        if (chunk.size() >= (1 << 20)) {
            cat.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    cat.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!cat)
        throw std::runtime_error("cannot write " + catPath);
    WriteBytes(accPath, acc.Text());
}

// ---------------------------------------------------------------- Tycho blocks

// The first 14 bytes of a packed record: region, star, magnitude (0.01), two
// bytes not used, RA (1e-7 deg) and the low 16 bits of Dec + 90 (1e-7 deg).
inline std::string TychoHead(int region, int star, int mag100, uint32_t ra, uint16_t decLow)
{
    std::string s;
    PutLe16(s, static_cast<uint16_t>(region));
    PutLe16(s, static_cast<uint16_t>(star));
    PutLe16(s, static_cast<uint16_t>(mag100));
    PutLe16(s, 0);
    PutLe32(s, ra);
    PutLe16(s, decLow);
    return s;
}

// A plain record of mode 0 without Hipparcos number: head, flag 0, two
// one-byte numbers.
inline std::string TychoPlain(int region, int star, int mag100, uint32_t ra, uint16_t decLow)
{
    return TychoHead(region, star, mag100, ra, decLow) + std::string("\x00\x01\x02", 3);
}

// lg_tycho.lmp: the offset table for regions 1..blocks.size() and the blocks.
inline std::string TychoFile(const std::vector<std::string>& blocks)
{
    std::string table, body;
    uint32_t offset = static_cast<uint32_t>(4 * (blocks.size() + 1));
    PutLe32(table, offset);
    for (const std::string& b : blocks) {
        offset += static_cast<uint32_t>(b.size());
        PutLe32(table, offset);
        body += b;
    }
    return table + body;
}

// ---------------------------------------------------------------- fuzzing

// A scratch folder for the fuzz targets' files, in memory when the machine has
// /dev/shm (a file per input would be slow on disk), removed at exit.
inline std::string FuzzFolder(const std::string& name)
{
    static std::string folder;
    for (const char* root : {"/dev/shm", "/tmp"}) {
        std::string templ = std::string(root) + "/" + name + "-XXXXXX";
        if (::mkdtemp(templ.data())) {
            folder = templ;
            break;
        }
    }
    if (folder.empty())
        throw std::runtime_error("no scratch folder");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return folder;
}

} // namespace kf
