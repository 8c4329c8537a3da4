// Little-endian fields of frames, payloads and settings files: every
// multi-byte value on the wire and in files is low byte first, and signed
// values are two's complement.
#pragma once

#include <cstdint>

inline uint16_t GetU16(const uint8_t *at)
{
    return uint16_t(at[0] | at[1] << 8);
}

inline int16_t GetS16(const uint8_t *at)
{
    return int16_t(GetU16(at));
}

inline uint32_t GetU32(const uint8_t *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void PutU16(uint8_t *at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

inline void PutU32(uint8_t *at, uint32_t value)
{
    for (int n = 0; n < 4; ++n)
        at[n] = uint8_t(value >> (8 * n));
}
