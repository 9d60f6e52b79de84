#include "files/RowPipeline.h"

#include "files/DerivedFile.h"
#include "platform/File.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Block {
    uint16_t* data = nullptr;
    int64_t k = -1;
    int64_t bytes = 0;
};

// A queue with one taker that a stopped pipeline no longer waits on. A taker
// that finds it empty sleeps until a batch is there: woken once, a stage works
// on several blocks, and the pipeline waits less on the system to run it.
class Queue {
public:
    void Push(Block b)
    {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_);
            q_.push_back(b);
            wake = q_.size() == need_;
        }
        if (wake)
            cv_.notify_one();
    }
    // False when stopped and nothing is left.
    bool Pop(Block& b, const std::atomic<bool>& stop, size_t batch)
    {
        std::unique_lock<std::mutex> lock(m_);
        if (q_.empty()) {
            need_ = std::max<size_t>(batch, 1);
            cv_.wait(lock, [&] { return q_.size() >= need_ || stop; });
            need_ = 0;
        }
        if (q_.empty())
            return false;
        b = q_.front();
        q_.pop_front();
        return true;
    }
    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Block> q_;
    size_t need_ = 0; // what the sleeping taker waits for; 0: none sleeps
};

} // namespace

TRowPipeline::Result TRowPipeline::Run(int64_t blocks, size_t blockBytes) const
{
    // Blocks in flight, and how many a sleeping stage waits for.
    constexpr int Buffers = 32;
    constexpr int64_t Batch = 8;
    // All three stages asleep would hold fewer than a batch each: never all the buffers.
    static_assert(Buffers > 3 * (Batch - 1));
    std::vector<std::vector<uint16_t>> buffers;
    try {
        for (int i = 0; i < Buffers; ++i)
            buffers.emplace_back((blockBytes + 1) / 2);
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }

    Queue freeBlocks, readBlocks, workedBlocks;
    for (auto& b : buffers)
        freeBlocks.Push(Block{b.data()});
    std::atomic<bool> stop{false};
    std::mutex resultMutex;
    Result result = Done;
    auto fail = [&](Result r) {
        {
            std::lock_guard<std::mutex> lock(resultMutex);
            if (result == Done)
                result = r;
        }
        stop = true;
        // Each queue's lock is taken before its waiters are woken: none misses the flag.
        freeBlocks.Wake();
        readBlocks.Wake();
        workedBlocks.Wake();
    };
    auto stopped = [&] {
        std::lock_guard<std::mutex> lock(resultMutex);
        return result != Done;
    };

    auto reader = [&] {
        for (int64_t k = 0; k < blocks; ++k) {
            Block b;
            if (!freeBlocks.Pop(b, stop, static_cast<size_t>(std::min(Batch, blocks - k))))
                return;
            b.k = k;
            b.bytes = Read(k, b.data);
            if (b.bytes <= 0) {
                fail(ReadFailed);
                return;
            }
            readBlocks.Push(b);
        }
    };
    auto writer = [&] {
        for (int64_t k = 0; k < blocks; ++k) {
            Block b;
            if (!workedBlocks.Pop(b, stop, static_cast<size_t>(std::min(Batch, blocks - k))))
                return;
            if (stopped())
                return;
            if (!Write(b.data, b.bytes)) {
                fail(WriteFailed);
                return;
            }
            freeBlocks.Push(b);
        }
    };

    std::thread readThread, writeThread;
    try {
        readThread = std::thread(reader);
        writeThread = std::thread(writer);
    } catch (const std::system_error&) {
        // No threads to be had: the same stages one after the other.
        if (readThread.joinable()) {
            fail(NoMemory);
            readThread.join();
        }
        std::vector<uint16_t>& b = buffers[0];
        for (int64_t k = 0; k < blocks; ++k) {
            const int64_t bytes = Read(k, b.data());
            if (bytes <= 0)
                return ReadFailed;
            Work(k, b.data(), bytes);
            if (!Write(b.data(), bytes))
                return WriteFailed;
        }
        return Done;
    }

    for (int64_t k = 0; k < blocks; ++k) {
        Block b;
        if (!readBlocks.Pop(b, stop, static_cast<size_t>(std::min(Batch, blocks - k))))
            break;
        Work(b.k, b.data, b.bytes);
        workedBlocks.Push(b);
    }
    readThread.join();
    writeThread.join();
    return result;
}

TRowPipeline::Result StreamInto(const kp::TFile& source, int64_t from, int64_t bytes, size_t blockBytes,
                                const std::function<void(int64_t k, uint16_t* buffer, int64_t bytes)>& work,
                                TDerivedFile& out)
{
    if (bytes <= 0)
        return TRowPipeline::Done;
    const int64_t block = static_cast<int64_t>(blockBytes);
    source.AdviseSequential();
    TRowPipeline pipeline;
    pipeline.Read = [&](int64_t k, uint16_t* buffer) -> int64_t {
        const int64_t n = std::min(block, bytes - k * block);
        return source.ReadExactAt(from + k * block, buffer, static_cast<size_t>(n)) ? n : -1;
    };
    pipeline.Work = [&](int64_t k, uint16_t* buffer, int64_t n) {
        if (work)
            work(k, buffer, n);
    };
    pipeline.Write = [&](const uint16_t* buffer, int64_t n) { return out.Append(buffer, static_cast<size_t>(n)); };
    return pipeline.Run((bytes + block - 1) / block, blockBytes);
}
