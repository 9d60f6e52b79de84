// The image window's band geometry and grey mapping. Header-only so that the
// scroll benchmark runs exactly this code without the GUI library.
//
// Pixels are addressed as in the band buffer: column c of band row r at
// index r * W + c, W the image width; rows from 0 at the band's first line.
#pragma once
#include "files/Palette.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int MaxDisplayWidth = 16000;
constexpr int64_t MaxDisplayPixels = 3600000;

struct TBandGeometry {
    int Width = 1;  // display width: the image width within 1..16000
    int Height = 1; // display height in lines
};

// Screens of 610 lines or more show their height less 150, smaller ones 500;
// the band holds at most 3,600,000 pixels.
inline TBandGeometry BandGeometry(int imageWidth, int screenHeight)
{
    TBandGeometry g;
    g.Width = std::clamp(imageWidth, 1, MaxDisplayWidth);
    int h = screenHeight >= 610 ? screenHeight - 150 : 500;
    if (static_cast<int64_t>(g.Width) * h > MaxDisplayPixels)
        h = static_cast<int>(MaxDisplayPixels / g.Width);
    g.Height = std::max(h, 1);
    return g;
}

// Rows of the rendered picture: the display height, or fewer for a short image.
inline int RenderedRows(int displayHeight, int imageHeight)
{
    return std::max(0, std::min(displayHeight, imageHeight));
}

// Pixels of the band the window reads: the rows shown, never more than the
// image has, each of the whole image width.
inline int64_t BandPixelCount(int imageWidth, int imageHeight, const TBandGeometry& g)
{
    const int64_t rows = std::max(1, RenderedRows(g.Height, imageHeight));
    return std::max<int64_t>(imageWidth, g.Width) * rows;
}

// The band's reserve: the band, one row more and 50,000 pixels (an image wider
// than the display is read row by row).
inline int64_t BandReserve(int imageWidth, int imageHeight, const TBandGeometry& g)
{
    return BandPixelCount(imageWidth, imageHeight, g) + std::max(imageWidth, g.Width) + g.Height + 50000;
}

// The divisor of the grey mapping: range (at least 30) / 249, held as a float.
inline float GreyDivisor(int range)
{
    float r = static_cast<float>(range);
    if (r < 30)
        r = 30;
    return static_cast<float>(r * 0.00401606425702811245);
}

// Palette index of one value: (v - bg) / divisor truncated, within 0..249,
// turned over for a negative display. The quotient is taken in double: a
// float quotient rounds 30 / divisor(30) up to 249 where the rule gives 248.
inline uint8_t GreyIndex(int v, int background, float divisor, bool positive)
{
    const double q = static_cast<double>(static_cast<int64_t>(v) - background) / static_cast<double>(divisor);
    int g = q <= 0 ? 0 : (q >= 249 ? 249 : static_cast<int>(q));
    if (!positive)
        g = 249 - g;
    return static_cast<uint8_t>(g);
}

// The mapping of every 16-bit value to its palette index, rebuilt only when
// background, range or polarity change.
class TGreyLut {
public:
    TGreyLut() : index_(65536) {}

    void Update(int background, int range, bool positive)
    {
        if (valid_ && background == bg_ && range == range_ && positive == positive_)
            return;
        bg_ = background;
        range_ = range;
        positive_ = positive;
        valid_ = true;
        const float divisor = GreyDivisor(range);
        for (int v = 0; v < 65536; ++v)
            index_[static_cast<size_t>(v)] = GreyIndex(v, background, divisor, positive);
    }
    const uint8_t* Index() const { return index_.data(); }

private:
    std::vector<uint8_t> index_;
    int bg_ = 0, range_ = 0;
    bool positive_ = true;
    bool valid_ = false;
};

// A few worker threads, made on first use and kept, that take parts of a
// picture while the caller's thread takes its share. The pool is never
// destroyed: idle workers wait on a condition, and the end of the process ends
// them, so that no exit waits for a join.
class TRowPool {
public:
    static constexpr int MaxThreads = 4; // with the caller's
    // A picture of fewer pixels a thread is done faster by the caller alone.
    static constexpr int64_t MinPixelsPerThread = 1 << 18;
    static bool Worth(int64_t pixels) { return pixels >= 2 * MinPixelsPerThread; }

    // Called on each new worker's thread before the worker looks for a run:
    // a seam for tests to have the system start a worker as late as it may.
    static inline void (*WorkerStarting)() = nullptr;

    static TRowPool& Shared()
    {
        static TRowPool* pool = new TRowPool;
        return *pool;
    }

    // Threads a run may use: the workers and the caller's.
    int Threads() const
    {
        return std::min(workers_.load(std::memory_order_relaxed) + 1, limit_.load(std::memory_order_relaxed));
    }
    // At most this many threads a run (1: the caller's alone).
    void Limit(int threads) { limit_.store(std::clamp(threads, 1, MaxThreads), std::memory_order_relaxed); }
    // Starts workers until runs have `threads` threads with the caller's (at
    // most MaxThreads), however few processors the machine has: on one
    // processor the pool has no workers of its own, and its parallel path
    // would run nowhere else.
    void StartWorkers(int threads)
    {
        std::lock_guard<std::mutex> busy(run_);
        while (workers_.load(std::memory_order_relaxed) + 1 < std::min(threads, MaxThreads) && StartWorker()) {
        }
    }

    // Calls part(0) .. part(n - 1), each once, on whichever thread is free
    // first, and returns when all have finished. A second caller while a run
    // is under way does its parts alone.
    template <class F> void Run(int n, F& part)
    {
        std::unique_lock<std::mutex> busy(run_, std::try_to_lock);
        if (!busy.owns_lock() || workers_.load(std::memory_order_relaxed) == 0 || n <= 1) {
            for (int k = 0; k < n; ++k)
                part(k);
            return;
        }
        std::unique_lock<std::mutex> lock(m_);
        call_ = [](void* ctx, int k) { (*static_cast<F*>(ctx))(k); };
        ctx_ = &part;
        parts_ = n;
        next_ = 0;
        remaining_ = n;
        generation_.fetch_add(1, std::memory_order_release);
        wake_.notify_all();
        TakeParts(lock);
        done_.wait(lock, [this] { return remaining_ == 0; });
    }

    // Runs are coming within the next few milliseconds (a scroll step has
    // begun): the workers wake now and stay awake until then, so that the
    // runs do not wait for the system to wake them.
    void Rouse()
    {
        if (Threads() <= 1)
            return;
        const int64_t until = Now() + RouseNanoseconds;
        std::lock_guard<std::mutex> lock(m_);
        awakeUntil_.store(until, std::memory_order_relaxed);
        ++rouse_;
        wake_.notify_all();
    }

private:
    TRowPool() { StartWorkers(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))); }

    // False when no thread is to be had: the threads there are do the rest.
    bool StartWorker()
    {
        // What the worker has seen is taken now, not when the system first
        // runs it: a run posted in between is still one for it to take.
        uint64_t seen = 0, roused = 0;
        {
            std::lock_guard<std::mutex> lock(m_);
            seen = generation_.load(std::memory_order_relaxed);
            roused = rouse_;
        }
        try {
            std::thread([this, seen, roused, starting = WorkerStarting] {
                if (starting)
                    starting();
                Work(seen, roused);
            }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        workers_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    void TakeParts(std::unique_lock<std::mutex>& lock)
    {
        while (next_ < parts_) {
            const int k = next_++;
            void (*call)(void*, int) = call_;
            void* ctx = ctx_;
            lock.unlock();
            call(ctx, k);
            lock.lock();
            if (--remaining_ == 0)
                done_.notify_one();
        }
    }

    static constexpr int64_t RouseNanoseconds = 3000000;

    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Work(uint64_t seen, uint64_t roused)
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_.load(std::memory_order_relaxed) != seen || rouse_ != roused; });
            roused = rouse_;
            // Awake until the time is up: each run is taken as it comes.
            // Yielding leaves the processor to others while there is none.
            for (;;) {
                if (generation_.load(std::memory_order_relaxed) != seen) {
                    seen = generation_.load(std::memory_order_relaxed);
                    TakeParts(lock);
                }
                if (Now() >= awakeUntil_.load(std::memory_order_relaxed))
                    break;
                lock.unlock();
                while (generation_.load(std::memory_order_acquire) == seen &&
                       Now() < awakeUntil_.load(std::memory_order_relaxed))
                    std::this_thread::yield();
                lock.lock();
            }
        }
    }

    std::mutex run_; // one run at a time
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::atomic<uint64_t> generation_{0}; // changed under m_; read without it while awake
    uint64_t rouse_ = 0;
    std::atomic<int64_t> awakeUntil_{0};
    void (*call_)(void*, int) = nullptr;
    void* ctx_ = nullptr;
    int parts_ = 0, next_ = 0, remaining_ = 0;
    std::atomic<int> workers_{0};
    std::atomic<int> limit_{MaxThreads};
};

// Runs fn(r0, r1) over row ranges that cover 0..rows, on the shared pool when
// the picture is large enough to be worth it; every range is written by one
// thread only, and all have finished on return. There are more ranges than
// threads, so that a worker the system is slow to run holds up little: the
// others take what it has not started.
template <class F> void ForRowRanges(int rows, int64_t pixelsPerRow, F fn)
{
    constexpr int64_t MinPixelsPerRange = 1 << 16;
    constexpr int MaxRanges = 16;
    const int64_t total = static_cast<int64_t>(rows) * pixelsPerRow;
    if (!TRowPool::Worth(total) || rows < 2 || TRowPool::Shared().Threads() <= 1) {
        fn(0, rows);
        return;
    }
    const int n = static_cast<int>(std::min<int64_t>({total / MinPixelsPerRange, MaxRanges, rows}));
    const int step = (rows + n - 1) / n;
    auto part = [&](int k) { fn(k * step, std::min(rows, (k + 1) * step)); };
    TRowPool::Shared().Run((rows + step - 1) / step, part);
}

// Rows r0..r1 of RenderBand. Eight pixels a step on
// little-endian machines: two 8-byte loads and one 8-byte store instead of
// sixteen small ones.
inline void RenderRows(const uint16_t* band, int64_t W, int cols, int r0, int r1, const TGreyLut& lut,
                       uint8_t* indices, int64_t indexStride)
{
    const uint8_t* __restrict t = lut.Index();
    for (int r = r0; r < r1; ++r) {
        const uint16_t* __restrict src = band + r * W;
        uint8_t* __restrict dst = indices + r * indexStride;
        int c = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; c + 8 <= cols; c += 8) {
            uint64_t a, b;
            std::memcpy(&a, src + c, 8);
            std::memcpy(&b, src + c + 4, 8);
            const uint64_t o = uint64_t(t[a & 0xFFFF]) | uint64_t(t[(a >> 16) & 0xFFFF]) << 8 |
                               uint64_t(t[(a >> 32) & 0xFFFF]) << 16 | uint64_t(t[a >> 48]) << 24 |
                               uint64_t(t[b & 0xFFFF]) << 32 | uint64_t(t[(b >> 16) & 0xFFFF]) << 40 |
                               uint64_t(t[(b >> 32) & 0xFFFF]) << 48 | uint64_t(t[b >> 48]) << 56;
            std::memcpy(dst + c, &o, 8);
        }
#endif
        for (; c < cols; ++c)
            dst[c] = t[src[c]];
    }
}

// Rows r0..r1 of IndicesToScreen.
inline void ScreenRows(const uint8_t* indices, int64_t indexStride, int x0, int y0, int w, int r0, int r1,
                       const TPalette& palette, uint32_t* out, int64_t outStride)
{
    const uint32_t* __restrict pal = palette.data();
    for (int r = r0; r < r1; ++r) {
        const uint8_t* __restrict src = indices + (y0 + r) * indexStride + x0;
        uint32_t* __restrict dst = out + r * outStride;
        int c = 0;
#if defined(__SSE2__)
        // Streaming stores: the screen picture is written once and not read
        // back here, so its lines need not be fetched into the cache first.
        for (; c < w && (reinterpret_cast<uintptr_t>(dst + c) & 15) != 0; ++c)
            dst[c] = pal[src[c]];
        for (; c + 8 <= w; c += 8) {
            uint64_t a;
            std::memcpy(&a, src + c, 8);
            // Two colours to a 64-bit register: fewer inserts than four 32-bit ones.
            const __m128i lo = _mm_set_epi64x(
                static_cast<long long>(pal[(a >> 16) & 0xFF] | uint64_t(pal[(a >> 24) & 0xFF]) << 32),
                static_cast<long long>(pal[a & 0xFF] | uint64_t(pal[(a >> 8) & 0xFF]) << 32));
            const __m128i hi = _mm_set_epi64x(
                static_cast<long long>(pal[(a >> 48) & 0xFF] | uint64_t(pal[a >> 56]) << 32),
                static_cast<long long>(pal[(a >> 32) & 0xFF] | uint64_t(pal[(a >> 40) & 0xFF]) << 32));
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + c), lo);
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + c + 4), hi);
        }
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; c + 8 <= w; c += 8) {
            uint64_t a;
            std::memcpy(&a, src + c, 8);
            uint64_t p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = uint64_t(pal[(a >> (16 * k)) & 0xFF]) | uint64_t(pal[(a >> (16 * k + 8)) & 0xFF]) << 32;
            std::memcpy(dst + c, p, 32);
        }
#endif
        for (; c < w; ++c)
            dst[c] = pal[src[c]];
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed lines are seen by the thread that waits for this part
#endif
}

// Renders rows x cols of the band (row stride W pixels) into the 8-bit picture
// (palette indices, row stride indexStride bytes).
inline void RenderBand(const uint16_t* band, int64_t W, int cols, int rows, const TGreyLut& lut, uint8_t* indices,
                       int64_t indexStride)
{
    ForRowRanges(rows, cols, [&](int r0, int r1) { RenderRows(band, W, cols, r0, r1, lut, indices, indexStride); });
}

// The screen colours of a w x h part of the 8-bit picture from (x0, y0), as the
// display area paints what is exposed; out has a row stride of outStride pixels.
inline void IndicesToScreen(const uint8_t* indices, int64_t indexStride, int x0, int y0, int w, int h,
                            const TPalette& palette, uint32_t* out, int64_t outStride)
{
    ForRowRanges(h, w, [&](int r0, int r1) { ScreenRows(indices, indexStride, x0, y0, w, r0, r1, palette, out, outStride); });
}

// Which columns of a band's picture are mapped. A scroll step maps the
// columns on screen; the others are mapped, from the same band, when they are
// first shown or read, so the picture is the same as one mapped at once.
class TColumnMap {
public:
    static constexpr int Block = 64; // columns mapped together

    // A new band of cols columns: none mapped.
    void Reset(int cols)
    {
        cols_ = std::max(cols, 0);
        mapped_.assign(static_cast<size_t>((cols_ + Block - 1) / Block), 0);
    }
    // Nothing left to map: the band the picture came from is gone.
    void Clear() { Reset(0); }
    int Cols() const { return cols_; }

    // Calls map(c0, c1) for each run of unmapped columns that meets from..to,
    // widened to whole blocks, and notes them mapped.
    template <class F> void Ensure(int from, int to, F map)
    {
        from = std::max(from, 0);
        to = std::min(to, cols_);
        if (from >= to)
            return;
        const int end = (to - 1) / Block + 1;
        for (int b = from / Block; b < end;) {
            if (mapped_[static_cast<size_t>(b)]) {
                ++b;
                continue;
            }
            int k = b;
            while (k < end && !mapped_[static_cast<size_t>(k)])
                ++k;
            map(b * Block, std::min(k * Block, cols_));
            std::fill(mapped_.begin() + b, mapped_.begin() + k, uint8_t(1));
            b = k;
        }
    }

    // Maps the unmapped columns of from..to of the band (row stride W pixels,
    // rows rows) through the lookup table into the picture that indices()
    // returns (row stride indexStride bytes); indices() is called only when
    // there is something to map.
    template <class Indices>
    void MapBand(int from, int to, const uint16_t* band, int64_t W, int rows, const TGreyLut& lut, Indices indices,
                 int64_t indexStride)
    {
        Ensure(from, to,
               [&](int c0, int c1) { RenderBand(band + c0, W, c1 - c0, rows, lut, indices() + c0, indexStride); });
    }

private:
    int cols_ = 0;
    std::vector<uint8_t> mapped_;
};
