// Byte-order helpers for the catalogue readers: values are assembled from
// bytes, never read through a cast, so alignment and host order do not matter.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace kc {

inline uint16_t LeU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t LeI16(const unsigned char* p)
{
    return static_cast<int16_t>(LeU16(p));
}
inline uint32_t LeU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t LeI32(const unsigned char* p)
{
    return static_cast<int32_t>(LeU32(p));
}
inline float LeF32(const unsigned char* p)
{
    return std::bit_cast<float>(LeU32(p));
}
inline int32_t BeI32(const unsigned char* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}
inline void PutLeU16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutLeU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace kc
