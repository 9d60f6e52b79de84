// Faults of the file system for tests that cannot make them for real (no
// small disk to mount, no way to fail a write midway). While a room is set,
// TFile's writes and reservations behave as on a disk with only that many
// bytes left for new blocks: what would need more fails with ENOSPC, a write
// after its first bytes as a real one does. Writes to one named file can be
// made to fail with EIO from an offset on. Nothing but tests sets them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kp::faults {

void SetDiskRoom(int64_t bytes);                              // < 0: off
void FailWritesFrom(const std::string& path, int64_t offset); // empty path: off
void Reset();                                                 // both off

// For TFile: how many of count bytes at offset may be written before a fault
// stops the write (count when none does); errno tells why when fewer.
size_t WritableBytes(int fd, const std::string& path, int64_t offset, size_t count);
// For TFile: 0 when room for the first size bytes may be reserved, else the
// error number.
int ReserveFault(int fd, int64_t size);

} // namespace kp::faults
