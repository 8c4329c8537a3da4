// Contents of the motor-mixing table; see mixer.h.  The values are exact:
// type 7 uses 27 where types 3, 4 and 8 use 50.
#include "files/mixer.h"

// Holds one constant array per airframe type and axis, gathered by MIXER_TABLE into one row of
// four pointers per type. An element's index is the motor number less one, so the four arrays of a
// type must keep the same motor order. Within every type the yaw coefficients add up to 0. The
// header's extern declarations give these arrays external linkage, which a const at namespace
// scope would otherwise lack.
const int32_t Type1Throttle[8] = {100, 100, 100, 100, 0, 0, 0, 0};
const int32_t Type1Pitch[8] = {100, 100, -100, -100, 0, 0, 0, 0};
const int32_t Type1Roll[8] = {-100, 100, 100, -100, 0, 0, 0, 0};
const int32_t Type1Yaw[8] = {100, -100, 100, -100, 0, 0, 0, 0};

const int32_t Type2Throttle[8] = {100, 100, 100, 100, 0, 0, 0, 0};
const int32_t Type2Pitch[8] = {100, 0, -100, 0, 0, 0, 0, 0};
const int32_t Type2Roll[8] = {0, 100, 0, -100, 0, 0, 0, 0};
const int32_t Type2Yaw[8] = {100, -100, 100, -100, 0, 0, 0, 0};

const int32_t Type3Throttle[8] = {100, 100, 100, 100, 100, 100, 0, 0};
const int32_t Type3Pitch[8] = {100, 100, 0, -100, -100, 0, 0, 0};
const int32_t Type3Roll[8] = {-50, 50, 100, 50, -50, -100, 0, 0};
const int32_t Type3Yaw[8] = {100, -100, 100, -100, 100, -100, 0, 0};

const int32_t Type4Throttle[8] = {100, 100, 100, 100, 100, 100, 0, 0};
const int32_t Type4Pitch[8] = {100, 50, -50, -100, -50, 50, 0, 0};
const int32_t Type4Roll[8] = {0, 100, 100, 0, -100, -100, 0, 0};
const int32_t Type4Yaw[8] = {100, -100, 100, -100, 100, -100, 0, 0};

// Motors go in pairs (1 and 2, 3 and 4, 5 and 6) with equal pitch and roll and opposite yaw. The
// pitch row is the one that does not add up to 0: four times 100 and twice -100 leave 200.
const int32_t Type5Throttle[8] = {100, 100, 100, 100, 100, 100, 0, 0};
const int32_t Type5Pitch[8] = {100, 100, 100, 100, -100, -100, 0, 0};
const int32_t Type5Roll[8] = {100, 100, -100, -100, 0, 0, 0, 0};
const int32_t Type5Yaw[8] = {100, -100, 100, -100, 100, -100, 0, 0};

// Motors 5 to 8 repeat the pitch and roll of motors 1 to 4 (those of type 1) with the yaw signs
// reversed.
const int32_t Type6Throttle[8] = {100, 100, 100, 100, 100, 100, 100, 100};
const int32_t Type6Pitch[8] = {100, 100, -100, -100, 100, 100, -100, -100};
const int32_t Type6Roll[8] = {-100, 100, 100, -100, -100, 100, 100, -100};
const int32_t Type6Yaw[8] = {100, -100, 100, -100, -100, 100, -100, 100};

const int32_t Type7Throttle[8] = {100, 100, 100, 100, 100, 100, 100, 100};
const int32_t Type7Pitch[8] = {100, 100, 27, -27, -100, -100, -27, 27};
const int32_t Type7Roll[8] = {-27, 27, 100, 100, 27, -27, -100, -100};
const int32_t Type7Yaw[8] = {100, -100, 100, -100, 100, -100, 100, -100};

const int32_t Type8Throttle[8] = {100, 100, 100, 100, 100, 100, 100, 100};
const int32_t Type8Pitch[8] = {100, 50, 0, -50, -100, -50, 0, 50};
const int32_t Type8Roll[8] = {0, 50, 100, 50, 0, -50, -100, -50};
const int32_t Type8Yaw[8] = {100, -100, 100, -100, 100, -100, 100, -100};

// The order within a row must be that of AirframeMix's fields: all four are the same pointer type,
// so a swapped pair would compile without complaint.
const AirframeMix MIXER_TABLE[8] = {
    {Type1Throttle, Type1Pitch, Type1Roll, Type1Yaw},
    {Type2Throttle, Type2Pitch, Type2Roll, Type2Yaw},
    {Type3Throttle, Type3Pitch, Type3Roll, Type3Yaw},
    {Type4Throttle, Type4Pitch, Type4Roll, Type4Yaw},
    {Type5Throttle, Type5Pitch, Type5Roll, Type5Yaw},
    {Type6Throttle, Type6Pitch, Type6Roll, Type6Yaw},
    {Type7Throttle, Type7Pitch, Type7Roll, Type7Yaw},
    {Type8Throttle, Type8Pitch, Type8Roll, Type8Yaw},
};
