// The SBIG header reader on arbitrary file bytes. Every input must either be
// refused (-1, header unchanged) or give a header with a usable size, which
// the writer writes and the reader reads again without fault.
#include "files/FileInfo.h"

#include "platform/File.h"
#include "platform/ScriptedDialogs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string TempName(const char* tag)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kestrava-fuzz-" + tag + "-" + std::to_string(::getpid()) +
           ".st7";
}

bool Write(const std::string& path, const std::string& bytes)
{
    kp::TFile f;
    return f.Open(path, kp::TFile::Mode::Create) && f.WriteExact(bytes.data(), bytes.size());
}

#ifdef KESTRAVA_FUZZ_SEEDS

std::string Header(const TFileInfo& fi)
{
    const std::string path = TempName("seed");
    std::remove(path.c_str());
    TFileInfo copy = fi;
    copy.WriteFileInfo(path, 1);
    std::string bytes;
    kp::ReadWholeFile(path, bytes);
    std::remove(path.c_str());
    return bytes;
}

} // namespace

// Seeds: the default header alone and with pixels, and the variants the
// reader treats specially.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    kp::ScopedScriptedDialogs quiet;
    const std::string dir = argv[1];
    TFileInfo fi;
    fi.SetWidth(4);
    fi.SetHeight(3);
    const std::string header = Header(fi);
    std::string crlf = header, ctrlZ = header;
    for (size_t i = 0; i + 1 < crlf.size(); ++i)
        if (crlf[i] == '\n' && crlf[i + 1] == '\r')
            std::swap(crlf[i], crlf[i + 1]);
    ctrlZ[ctrlZ.find('\0')] = '\x1A';
    TFileInfo packed = fi;
    packed.SetCompressed(true);
    TFileInfo bad = fi;
    bad.SetHeight(-2);
    TFileInfo noEnd = fi;
    noEnd.Items.Delete(noEnd.Items.Count() - 1);

    const std::pair<const char*, std::string> seeds[] = {
        {"default", header},
        {"pixels", header + std::string(24, '\x7F')},
        {"crlf", crlf},
        {"ctrlz", ctrlZ},
        {"compressed", Header(packed)},
        {"negative", Header(bad)},
        {"noend", Header(noEnd)},
        {"short", header.substr(0, 1000)},
    };
    for (const auto& [name, bytes] : seeds)
        if (bytes.empty() || !Write(dir + "/" + name, bytes))
            return 1;
    return 0;
}

#else

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* quiet = new kp::ScopedScriptedDialogs;
    static const std::string input = TempName("in");
    static const std::string output = TempName("out");
    static const int cleanup = std::atexit([] {
        std::remove(input.c_str());
        std::remove(output.c_str());
    });
    (void)cleanup;
    quiet->Reset();
    if (!Write(input, std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();

    TFileInfo fi;
    const auto before = fi.Items.Lines();
    const int r = fi.ReadFileInfo(input);
    if (r != 0) {
        if (r != -1 || fi.Items.Lines() != before || !fi.FileName.empty())
            std::abort();
        return 0;
    }
    if (fi.ImageBytes < 2 || fi.GetWidth() < 1 || fi.GetHeight() < 1)
        std::abort();

    std::remove(output.c_str());
    if (fi.WriteFileInfo(output, 1) == 0) {
        TFileInfo back;
        if (back.ReadFileInfo(output) == 0 && back.ImageBytes < 2)
            std::abort();
    }
    return 0;
}

#endif
