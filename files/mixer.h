// The built-in motor-mixing table: for each airframe type 1 to 8 the
// throttle, pitch, roll and yaw coefficients of motors 1 to 8.  Types 1 and
// 2 drive motors 1 to 4, types 3 to 5 motors 1 to 6, types 6 to 8 all
// eight; an undriven motor has all coefficients 0.
#pragma once

#include <cstdint>

extern const int32_t Type1Throttle[8]; extern const int32_t Type1Pitch[8]; extern const int32_t Type1Roll[8]; extern const int32_t Type1Yaw[8];
extern const int32_t Type2Throttle[8]; extern const int32_t Type2Pitch[8]; extern const int32_t Type2Roll[8]; extern const int32_t Type2Yaw[8];
extern const int32_t Type3Throttle[8]; extern const int32_t Type3Pitch[8]; extern const int32_t Type3Roll[8]; extern const int32_t Type3Yaw[8];
extern const int32_t Type4Throttle[8]; extern const int32_t Type4Pitch[8]; extern const int32_t Type4Roll[8]; extern const int32_t Type4Yaw[8];
extern const int32_t Type5Throttle[8]; extern const int32_t Type5Pitch[8]; extern const int32_t Type5Roll[8]; extern const int32_t Type5Yaw[8];
extern const int32_t Type6Throttle[8]; extern const int32_t Type6Pitch[8]; extern const int32_t Type6Roll[8]; extern const int32_t Type6Yaw[8];
extern const int32_t Type7Throttle[8]; extern const int32_t Type7Pitch[8]; extern const int32_t Type7Roll[8]; extern const int32_t Type7Yaw[8];
extern const int32_t Type8Throttle[8]; extern const int32_t Type8Pitch[8]; extern const int32_t Type8Roll[8]; extern const int32_t Type8Yaw[8];

// One airframe's four rows, motor 1 first.
struct AirframeMix {
    const int32_t *throttle;
    const int32_t *pitch;
    const int32_t *roll;
    const int32_t *yaw;
};

// MIXER_TABLE[n - 1] is airframe type n.
extern const AirframeMix MIXER_TABLE[8];
