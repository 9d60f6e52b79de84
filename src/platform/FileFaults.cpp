/*
 * Simulates a full disk and a failing file by bookkeeping alone. The setters store a budget of new
 * bytes and one failing path behind a single mutex, and an atomic flag lets both queries return
 * without locking while neither is set. WritableBytes shortens a write and charges what it lets
 * through, while ReserveFault charges all or nothing and records the reserved range, so later
 * writes inside it cost nothing.
 */
#include "platform/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kp::faults {

namespace {

std::atomic<bool> active{false};
std::mutex mutex;
// Bytes left for new blocks: -1 means no limit, 0 a disk that is already full.
int64_t room = -1;
std::string failPath;
int64_t failAt = 0;
// Per file (device, inode): the first bytes whose room a reservation took.
std::map<std::pair<dev_t, ino_t>, int64_t> reserved;

// Call with the mutex held, after each change of room or failPath; otherwise the queries go on
// using their old shortcut.
void Update()
{
    active = room >= 0 || !failPath.empty();
}

int64_t ReservedEnd(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return 0;
    const auto it = reserved.find({st.st_dev, st.st_ino});
    return it == reserved.end() ? 0 : it->second;
}

// Calls f(a, b) for each stretch of [from, to) that needs new room: holes, and
// what lies past the end, leaving out what a reservation already holds.
template <class F> void ForEachNewStretch(int fd, int64_t from, int64_t to, F f)
{
    from = std::max(from, ReservedEnd(fd));
    for (int64_t at = from; at < to;) {
        // The end of a file counts as a hole, so this fails only past it, where all the rest is
        // new. The seek moves the descriptor's own offset.
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0) { // past the end
            f(at, to);
            return;
        }
        if (hole >= to)
            return;
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        const int64_t end = data < 0 ? to : std::min<int64_t>(data, to);
        f(hole, end);
        at = end;
    }
}

} // namespace

void SetDiskRoom(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    room = bytes < 0 ? -1 : bytes;
    reserved.clear();
    Update();
}

void FailWritesFrom(const std::string& path, int64_t offset)
{
    std::lock_guard<std::mutex> lock(mutex);
    failPath = path;
    failAt = offset;
    Update();
}

void Reset()
{
    SetDiskRoom(-1);
    FailWritesFrom("", 0);
}

size_t WritableBytes(int fd, const std::string& path, int64_t offset, size_t count)
{
    if (!active)
        return count;
    std::lock_guard<std::mutex> lock(mutex);
    size_t allowed = count;
    if (!failPath.empty() && path == failPath && offset + static_cast<int64_t>(count) > failAt) {
        // With failAt 100, a write of 50 bytes at 80 may move 20, and one at 120 none.
        allowed = static_cast<size_t>(std::max<int64_t>(0, failAt - offset));
        errno = EIO;
    }
    if (room >= 0) {
        int64_t used = 0;
        int64_t cut = -1;
        ForEachNewStretch(fd, offset, offset + static_cast<int64_t>(allowed), [&](int64_t a, int64_t b) {
            if (cut >= 0)
                return;
            // With room 4096, writing 10000 bytes at the start of an empty file gives one stretch
            // 0..10000: cut becomes 4096, and so does allowed. Existing data before the cut passes
            // without charge.
            if (used + (b - a) > room) {
                cut = a + (room - used);
                used = room;
            } else {
                used += b - a;
            }
        });
        room -= used;
        if (cut >= 0) {
            allowed = static_cast<size_t>(cut - offset);
            errno = ENOSPC;
        }
    }
    return allowed;
}

int ReserveFault(int fd, int64_t size)
{
    if (!active)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (room < 0)
        return 0;
    int64_t needed = 0;
    ForEachNewStretch(fd, 0, size, [&](int64_t a, int64_t b) { needed += b - a; });
    // A refused reservation leaves room and the reserved range as they were.
    if (needed > room)
        return ENOSPC;
    room -= needed;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        int64_t& end = reserved[{st.st_dev, st.st_ino}];
        end = std::max(end, size);
    }
    return 0;
}

} // namespace kp::faults
