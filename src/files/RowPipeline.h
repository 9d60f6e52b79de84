// Streams the rows of a long image through three stages at once: one thread
// reads the next block while the caller's thread works on the current one and
// another thread writes the previous one. Blocks are written in order. Only
// buffers pass between the stages; no stage shows anything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

class TDerivedFile;
namespace kp {
class TFile;
}

struct TRowPipeline {
    enum Result { Done, ReadFailed, WriteFailed, NoMemory };

    // Reads block k (0 .. blocks - 1) into buffer and gives its byte count
    // (0 or less: failure).
    std::function<int64_t(int64_t k, uint16_t* buffer)> Read;
    // Works on block k in place; runs on the caller's thread.
    std::function<void(int64_t k, uint16_t* buffer, int64_t bytes)> Work;
    // Writes a block; false: failure.
    std::function<bool(const uint16_t* buffer, int64_t bytes)> Write;

    Result Run(int64_t blocks, size_t blockBytes) const;
};

// Streams bytes from .. from + bytes - 1 of source onto the end of out, the
// file that replaces it or is made from it, in blocks of blockBytes (the last
// may be shorter) through the pipeline; work, when set, changes each block in
// place between reading and writing. A source shorter than that is ReadFailed.
TRowPipeline::Result StreamInto(const kp::TFile& source, int64_t from, int64_t bytes, size_t blockBytes,
                                const std::function<void(int64_t k, uint16_t* buffer, int64_t bytes)>& work,
                                TDerivedFile& out);
