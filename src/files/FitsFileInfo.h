// The FITS header of one image file, and the FITS file format as the program
// reads and writes it: 2880-byte blocks of 36 cards of 80 ASCII characters,
// then NAXIS2 rows of NAXIS1 big-endian 16-bit values, value + BZERO being the
// pixel value.
//
// The header is held as two ordered lists of lines, one line per card:
// KeyValues (KEY=value) and KeyComments (KEY=comment). Commentary cards get
// numbered names so that each keeps its own line: COMMENT1.. (COMMENTA.. for
// COMMENT cards with ',' in column 9), HISTORY1.., BLank1.. for a blank keyword.
// Values hold no quotes ('O''Neil' reads O'Neil); a long string continued on
// CONTINUE cards reads as one value. A value card has '=' in column 9, or
// "= " right behind a keyword of fewer than 8 characters ("BZERO= 32768");
// any other '=' in columns 1-8 makes the card commentary.
//
// Reading (LoadFileInfo) refuses, with a message and result -1, leaving a new
// empty header:
//  1) a file that cannot be opened or is shorter than one block;
//  2) a first card other than SIMPLE, or no END card in the header: none
//     within MaxHeaderBlocks blocks or before the file ends, or one found
//     among data (behind a card that is no header card, or not followed by
//     fill to the end of its block);
//  3) BITPIX other than 16 or NAXIS other than 2 (the message names the value);
//  4) NAXIS1 or NAXIS2 missing, not an integer, below 1, or too large
//     (MaxWidth, MaxImageBytes).
// Writing (SaveFileInfo) never puts header bytes over pixels: a header that
// fits the blocks in front of the data is written in place, blank cards before
// END filling it up to the data; a larger one makes the whole file be written
// anew through kp::TAtomicFile: renamed over an ordinary file (or the file a
// symbolic link names), copied into a file with several names once its room
// is reserved; a copy that fails midway keeps the whole new file in the
// temporary file the message names.
// It refuses (-1, nothing written) a file whose own header is not a 16-bit
// two-axis image. Cards read from the file in the standard form (a value card
// with its keyword in upper case and "= " in columns 9-10) whose value did not
// change are written back byte for byte; CHECKSUM and DATASUM are dropped, the
// mandatory keywords lead. A card whose value holds a control byte, or a
// world coordinate's text card holding any byte outside printable ASCII, is
// left out; elsewhere such bytes become '?'; each with a message naming the
// cards.
#pragma once
#include "platform/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kp {
class TFile;
}

class TFitsFileInfo {
public:
    TFitsFileInfo();
    TFitsFileInfo(const TFitsFileInfo& other);
    TFitsFileInfo& operator=(const TFitsFileInfo& other);
    ~TFitsFileInfo() = default;

    // 0, or -1 on failure (the header is then as new: nothing of an earlier
    // file and nothing of the refused one stays).
    int LoadFileInfo(const std::string& fileName);
    // The same rules on the bytes of a file held in memory.
    int LoadFromBytes(const std::string& bytes);
    // Writes the lists as cards at the start of the existing file and pads it
    // with zeros to whole blocks. dataOffset is where the pixels of a file
    // without a FITS header yet (a new derived file) start; -1 takes HeaderSize.
    // 0, or -1 on failure (nothing written).
    int SaveFileInfo(const std::string& fileName, int64_t dataOffset = -1);
    void SetDefaultComments();

    // Pixel rows, in place; lengthBytes / 2 words are converted, an odd last
    // byte stays. FITS form: big-endian, value - BZERO; host form: unsigned
    // 16-bit in host order.
    // Signed data (BZERO 0) below 0 becomes 0.
    void FitsToHost(uint16_t* buffer, int64_t lengthBytes) const; // only when FitsDataFlag is set
    void HostToFits(uint16_t* buffer, int64_t lengthBytes) const;
    void HostToFitsIfClear(uint16_t* buffer, int64_t lengthBytes) const; // only when FitsDataFlag is clear

    // The file's pixels are signed 16-bit values (BZERO 0 or none): values
    // below 0 can occur, and the host form holds them as 0.
    bool SignedPixels() const { return FitsDataFlag && Bzero == 0; }
    // Words below 0 among rows in FITS form (signed data).
    static int64_t CountNegative(const void* rows, int64_t lengthBytes);

    // The header's BZERO and BSCALE cards mean to every reader what this
    // program applies: at most one of each, in standard form, BSCALE 1.
    bool StandardScaling() const;

    int GetHeaderSize() const { return HeaderSize; }
    // Where the pixels of the open file start as it is now: behind its header
    // blocks, found by the reader's rules; -1 when it holds no such header.
    static int64_t DataOffsetOf(const kp::TFile& file);
    // The bytes the current lists need as a header: whole blocks, at least two.
    int RequiredHeaderSize() const;
    // Back to a new header, lists empty; FitsDataFlag is kept (it belongs to
    // the owner's file name).
    void Clear();

    // The fields the owner and the mappings read and set directly.
    double Bzero = 32768;
    double Bscale = 1;
    uint8_t Simple = 1;
    uint8_t HeaderState = 0; // 3 once a header was read from a file
    std::vector<char> CardBuffer;
    int FitsDataFlag = 0;
    kp::TStringList KeyValues;
    kp::TStringList KeyComments;
    int AllocFailed = 0;
    int HeaderSize = 5760;

    static constexpr int BlockSize = 2880;
    static constexpr int CardSize = 80;
    static constexpr int MaxHeaderBlocks = 1000;
    static constexpr int MaxWidth = 1 << 20;
    static constexpr long double MaxImageBytes = 1099511627776.0L; // 1 TiB

    // One card (or a string card with its CONTINUE cards) as read.
    struct Card {
        std::string name;    // name in the lists (numbered for commentary cards)
        std::string value;   // as in KeyValues
        std::string comment; // as in KeyComments
        std::string raw;     // the 80-byte card(s)
        bool quoted = false; // a string value
        bool valueCard = false; // "= " in columns 9-10
        bool standard = true;   // in the form the writer gives its kind
        std::string key;        // columns 1-8 up to a '=', trimmed, upper case
    };
    // Parses the cards of header bytes (whole cards; stops after END). Names
    // are numbered as in the lists. Exposed for tests and the fuzz target.
    static std::vector<Card> ParseCards(const char* data, size_t size, bool* endSeen = nullptr);
    const std::vector<Card>& CardsRead() const { return cardsRead_; }

private:
    int Load(const std::string& fileName, const std::string* bytes);
    int Check();
    // replaced and leftOut name the cards written with '?' and those left out.
    std::string BuildHeader(std::string& replaced, std::string& leftOut) const;
    uint16_t OffsetWord() const;

    std::vector<Card> cardsRead_;
};
