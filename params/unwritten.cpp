// The pages' configuration and their unwritten edits; see unwritten.h.
#include "params/unwritten.h"

#include "files/history.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstring>

// Decides whether the pages hold edits that no write has sent, by building the configuration they
// would send now and comparing it, field by field, with a stored baseline. NotePagesTakenOver and
// NotePagesWritten move that baseline. KeepUnwrittenEdits reads the live pages, so it has to run
// before their values are replaced.
PagesBaselineRecord PagesBaseline;

void ResetPagesBaseline(void)
{
    PagesBaseline = PagesBaselineRecord{};
}

namespace {

bool Sent(const PageValue &row)
{
    return row.kind == VALUE_SELECTION || row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE;
}

// The parameter block a write of the pages would send now.
ConfigRecord PagesConfig(void)
{
    // Starting from ConfigData keeps the value of any field that no sent row covers. Selections
    // are also read from it, while numerics come from the controls.
    ConfigRecord config = ConfigData;
    for (const PageValue &row : PAGE_VALUES) {
        if (row.kind == VALUE_SELECTION) {
            StoreConfigFieldBits(
                row, uint16_t(SelectionOrDefault(row, ConfigFieldBits(row, ConfigData))), &config);
        } else if (Sent(row)) {
            float shown = 0;
            GetCtrlVal(*row.page, row.control, &shown);
            StoreConfigFieldBits(row, ControlToField(shown, row.scale, row.fieldKind), &config);
        }
    }
    std::memset(config.opaqueBytes, 0, sizeof config.opaqueBytes);
    return config;
}

// The pages as loaded: nothing chosen, every numeric 0.
ConfigRecord LoadedPagesConfig(void)
{
    // Zeroed fields stand for the numerics; selections get the same default PagesConfig gives an
    // unchosen one, so untouched pages do not count as edited.
    ConfigRecord config{};
    for (const PageValue &row : PAGE_VALUES)
        if (row.kind == VALUE_SELECTION)
            StoreConfigFieldBits(row, uint16_t(SelectionOrDefault(row, 0)), &config);
    return config;
}

}  // namespace

void PagesConfigBytes(uint8_t bytes[CONFIG_WRITE_LENGTH])
{
    PackConfigWrite(PagesConfig(), bytes);
}

void PagesInfoValues(uint32_t info[4])
{
    int n = 0;
    // Table order decides the slot. With fewer than four info rows the remaining slots stay
    // untouched, so the caller clears the array first.
    for (const PageValue &row : PAGE_VALUES)
        if (row.kind == VALUE_INFO && n < 4) {
            int shown = 0;
            GetCtrlVal(*row.page, row.control, &shown);
            info[n++] = uint32_t(shown);
        }
}

bool PagesHoldUnwrittenEdits(void)
{
    const uint32_t noInfo[4] = {};
    const ConfigRecord baseline = PagesBaseline.set == 1
                                      ? UnpackHistoryConfig(PagesBaseline.config, noInfo)
                                      : LoadedPagesConfig();
    const ConfigRecord pages = PagesConfig();
    // Comparing converted field bits means a control change that converts to the same bits is no
    // edit.
    for (const PageValue &row : PAGE_VALUES)
        if (Sent(row) && ConfigFieldBits(row, pages) != ConfigFieldBits(row, baseline))
            return true;
    return false;
}

void KeepUnwrittenEdits(void)
{
    if (!PagesHoldUnwrittenEdits())
        return;
    uint8_t config[CONFIG_WRITE_LENGTH];
    uint32_t info[4] = {};
    PagesConfigBytes(config);
    PagesInfoValues(info);
    HistoryRecordPages(config, info);
}

void NotePagesTakenOver(void)
{
    PagesConfigBytes(PagesBaseline.config);
    PagesBaseline.set = 1;
}

void NotePagesWritten(const uint8_t payload[CONFIG_WRITE_LENGTH])
{
    // Copying the payload instead of rereading the pages leaves an edit made after packing still
    // unwritten.
    std::memcpy(PagesBaseline.config, payload, CONFIG_WRITE_LENGTH);
    PagesBaseline.set = 1;
}

void KeepRecordingInHistory(const char *path)
{
    uint8_t config[CONFIG_WRITE_LENGTH];
    const ConfigRecord &known = ControllerState.config;
    const uint32_t info[4] = {known.infoValue1, known.infoValue2, known.infoValue3,
                              known.infoValue4};
    if (ControllerState.known == 1)
        PackConfigWrite(known, config);
    // config is filled only when known is 1, hence the null otherwise.
    HistoryRecordRecording(path, ControllerState.known == 1 ? config : nullptr, info);
}
