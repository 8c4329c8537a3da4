// The parameter block, its two conversions and the two payloads; see
// config.h.
#include "params/config.h"

#include <charconv>
#include <algorithm>
#include <cmath>

ConfigRecord ConfigData;

void ResetConfigRecords(void)
{
    ConfigData = ConfigRecord{};
}

// Decimal digits of a scale: 1 -> 0, 10 -> 1, 100 -> 2.
static int ScaleDigits(unsigned scale)
{
    int digits = 0;
    for (; scale >= 10; scale /= 10)
        ++digits;
    return digits;
}

namespace {

// The shortest decimal that reads back as a single-precision value, as its
// digits (the first before the point) and the power of ten of the first.
struct Decimal {
    bool negative = false;
    char digits[16] = {};
    int count = 0;
    int exponent = 0;
};

Decimal ShortestDecimal(float shown)
{
    // d.ddde±x.  Working on its digits keeps a shift by a scale exact: 0.57
    // x 100 in binary is 56.99..., but the value stands for 0.57, which is
    // 57 hundredths.
    Decimal d;
    char text[48];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, shown, std::chars_format::scientific);
    const char *p = text;
    d.negative = *p == '-';
    if (d.negative)
        ++p;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && d.count < int(sizeof d.digits))
            d.digits[d.count++] = *p;
    if (p < written.ptr)
        std::from_chars(p + 1 + (p[1] == '+'), written.ptr, d.exponent);
    return d;
}

}  // namespace

uint16_t ControlToField(float shown, unsigned scale, FieldKind kind)
{
    if (!std::isfinite(shown))
        return 0;
    const Decimal d = ShortestDecimal(shown);
    // The whole part of value x scale has this many leading digits; the
    // rest is the fraction, dropped (truncation toward zero).
    const int wholeDigits = d.exponent + 1 + ScaleDigits(scale);
    uint32_t whole = 0;  // modulo 2^32, enough for the low 16 bits
    for (int i = 0; i < wholeDigits; ++i)
        whole = whole * 10u + uint32_t(i < d.count ? d.digits[i] - '0' : 0);
    if (d.negative)
        whole = 0u - whole;
    return uint16_t(kind == FIELD_U8 ? (whole & 0xFFu) : (whole & 0xFFFFu));
}

int64_t ControlToWhole(float shown, unsigned scale)
{
    constexpr int64_t FAR = 1000000000000LL;  // beyond every field
    if (std::isnan(shown))
        return 0;
    if (std::isinf(shown))
        return shown > 0 ? FAR : -FAR;
    const Decimal d = ShortestDecimal(shown);
    const int wholeDigits = d.exponent + 1 + ScaleDigits(scale);
    int64_t whole = 0;
    for (int i = 0; i < wholeDigits && whole < FAR; ++i)
        whole = whole * 10 + (i < d.count ? d.digits[i] - '0' : 0);
    whole = std::min(whole, FAR);
    return d.negative ? -whole : whole;
}

double FieldToControl(uint16_t bits, unsigned scale, FieldKind kind)
{
    const double value = kind == FIELD_S16 ? double(int16_t(bits))
                         : kind == FIELD_U8 ? double(bits & 0xFFu)
                                            : double(bits);
    return scale == 1 ? value : value / double(scale);
}

void PackConfigWrite(const ConfigRecord &config, uint8_t payload[CONFIG_WRITE_LENGTH])
{
    EncodeFields(CONFIG_WRITE_FIELDS, &config, payload);
}

void UnpackConfigReply(const uint8_t payload[CONFIG_REPLY_LENGTH], ConfigRecord *config)
{
    DecodeFields(CONFIG_REPLY_FIELDS, payload, config);
}
