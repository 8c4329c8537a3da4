// Settings as text; see history_text.h.
#include "files/history_text.h"

#include "app/panelset.h"
#include "ui/panels.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The key of each page value, by its control.  A row added to PAGE_VALUES
// with a control needs its key here (the history's tests fail without).
struct TextKey {
    int control;
    const char *key;
};

// Rows are matched by control, so their order here is free; written lines follow PAGE_VALUES
// instead. The same keys serve writing and reading: after a key is renamed here, a text saved with
// the old name no longer matches and its line goes into leftOut.
const TextKey TEXT_KEYS[] = {
    {BASIC_AIRFRAME_1, "airframeType"},     {BASIC_RECEIVER_1, "receiverType"},
    {BASIC_FAILSAFE_1, "failsafeMode"},     {BASIC_LOW_VOLTAGE, "lowVoltage"},
    {BASIC_LANDING_VOLTAGE, "landingVoltage"}, {BASIC_BYTE_SETTING, "byteSetting"},
    {GAIN_ATTITUDE, "attitudeGain"},        {GAIN_HEIGHT, "heightGain"},
    {GAIN_GPS, "gpsGain"},                  {GAIN_LEVEL_VELOCITY, "levelVelocity"},
    {GAIN_VERTICAL_VELOCITY, "verticalVelocity"}, {GAIN_GIMBAL_ROLL, "gimbalRollGain"},
    {GAIN_GIMBAL_PITCH, "gimbalPitchGain"}, {GAIN_SETTING_A, "gainSettingA"},
    {GAIN_SETTING_B, "gainSettingB"},       {GAIN_INFO_1, "infoValue1"},
    {GAIN_INFO_2, "infoValue2"},            {GAIN_INFO_3, "infoValue3"},
    {GAIN_INFO_4, "infoValue4"},
};

constexpr int KEY_COLUMN = 28;  // where the comment starts, for the eye

bool English()
{
    return LanguageSetting == LANGUAGE_ENGLISH;
}

int Decimals(const PageValue &row)
{
    int decimals = 0;
    for (unsigned s = row.scale; s >= 10 && row.kind != VALUE_INFO; s /= 10)
        ++decimals;
    return decimals;
}

// The value as text with a '.' whatever the locale.
std::string Number(double value, int decimals)
{
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                       decimals);
    return std::string(text, written.ptr);
}

// The '\r' is stripped too, so that a text with CRLF line ends reads like one with plain '\n'.
std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes the text only when the whole of it is a number: "14.9V" stops before the end and fails, as
// does an empty text. *value may be changed even when the result is false.
bool ParseNumber(const std::string &text, double *value)
{
    const char *begin = text.data(), *end = text.data() + text.size();
    // std::from_chars takes a leading '-' but no '+', so a '+' is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto parsed = std::from_chars(begin, end, *value);
    // std::from_chars also accepts "inf" and "nan"; the isfinite test turns them away.
    return parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(*value);
}

}  // namespace

const char *SettingsTextKey(const PageValue &row)
{
    if (row.kind == VALUE_CONSTANT)
        return nullptr;
    for (const TextKey &key : TEXT_KEYS)
        if (key.control == row.control)
            return key.key;
    return nullptr;
}

std::string SettingsText(const PageValueSet &values, const std::vector<std::string> &heading)
{
    std::string text = "# rotordesk settings\n";
    for (const std::string &line : heading)
        text += "# " + line + "\n";
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        const char *key = SettingsTextKey(row);
        if (key == nullptr || !values.present[k])
            continue;
        std::string line = std::string(key) + " = " + Number(values.value[k], Decimals(row));
        // Pads short lines so that the comments line up: "airframeType = 3" has 16 characters and
        // gets 12 spaces.
        if (line.size() < KEY_COLUMN)
            line.append(KEY_COLUMN - line.size(), ' ');
        line += "# ";
        line += English() ? row.englishName : row.chineseName;
        if (row.unit[0] != '\0')
            line += std::string(English() ? " (" : "（") + row.unit + (English() ? ")" : "）");
        text += line + "\n";
    }
    return text;
}

// Starts from an empty set, while leftOut is only appended to. The first loop takes the lines, the
// second reports the rows still missing.
int ReadSettingsText(const std::string &text, PageValueSet *values,
                     std::vector<std::string> *leftOut)
{
    *values = PageValueSet{};
    int set = 0;
    size_t start = 0;
    // The number counts blank and comment lines too, so it matches what an editor shows.
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::string line = Trimmed(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        bool taken = false;
        if (equals != std::string::npos) {
            const std::string key = Trimmed(line.substr(0, equals));
            double value = 0;
            for (int k = 0; k < PAGE_VALUE_COUNT && !taken; ++k) {
                const char *rowKey = SettingsTextKey(PAGE_VALUES[k]);
                // A known key with an unreadable number is not taken, so its line is reported
                // below. If no other line sets that row, the second loop reports it as missing as
                // well.
                if (rowKey == nullptr || key != rowKey ||
                    !ParseNumber(Trimmed(line.substr(equals + 1)), &value))
                    continue;
                // A repeated key replaces the value but counts once: "lowVoltage = 14.9" followed
                // by "lowVoltage = 15.1" adds 1 to the result and leaves 15.1.
                set += values->present[k] ? 0 : 1;
                values->present[k] = true;
                values->value[k] = value;
                taken = true;
            }
        }
        if (!taken) {
            char where[48];
            std::snprintf(where, sizeof where, English() ? "line %d: " : "第 %d 行：", number);
            leftOut->push_back(where + line);
        }
    }
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        const char *key = SettingsTextKey(row);
        // Information values may be absent without a report.
        if (key != nullptr && !values->present[k] && row.kind != VALUE_INFO)
            leftOut->push_back(std::string(key) + (English() ? ": not in the file" : "：文件中没有"));
    }
    return set;
}
