// Writes the display palette bitmap (bin/grau_mark.bmp of the program folder):
//   make_palette OUT.bmp
// data/bin/grau_mark.bmp is this tool's output; a test keeps the two equal.
#include "files/Palette.h"
#include "platform/File.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_palette OUT.bmp\n", stderr);
        return 2;
    }
    if (!kp::WriteWholeFile(argv[1], PaletteBmpBytes())) {
        std::fputs("make_palette: cannot write the file\n", stderr);
        return 1;
    }
    return 0;
}
