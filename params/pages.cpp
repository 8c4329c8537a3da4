// The parameter block on the pages: the values going onto BASIC_PAGE and
// GAIN_PAGE and coming back, the editors' conversion and the configuration
// write, each a loop over the page values.  See pages.h.
#include "params/pages.h"

#include "params/config.h"

#include "app/panelset.h"
#include "link/frame.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cmath>

namespace {

bool IsNumeric(const PageValue &row)
{
    return row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE;
}

void ShowField(const PageValue &row)
{
    ShowNumericExactly(*row.page, row.control,
                       FieldToControl(ConfigFieldBits(row, ConfigData), row.scale, row.fieldKind));
}

void TakeField(const PageValue &row)
{
    float shown = 0;
    GetCtrlVal(*row.page, row.control, &shown);
    StoreConfigFieldBits(row, ControlToField(shown, row.scale, row.fieldKind), &ConfigData);
}

uint32_t InfoValue(const PageValue &row)
{
    return *reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(&ConfigData) +
                                               row.configOffset);
}

}  // namespace

void ShowConfigOnPages(int withInfo)
{
    for (const PageValue &row : PAGE_VALUES) {
        if (IsNumeric(row))
            ShowField(row);
        else if (row.kind == VALUE_INFO && withInfo)
            SetCtrlVal(*row.page, row.control, int(InfoValue(row)));
    }
    ShowControllerDifferences();
}

namespace {

// A whole-number numeric's typed decimal goes to the nearest whole number,
// which the write then sends as it is shown.
void RoundWholeNumber(const PageValue &row)
{
    if (row.kind != VALUE_WHOLE)
        return;
    float shown = 0;
    GetCtrlVal(*row.page, row.control, &shown);
    if (std::isfinite(shown))
        SetCtrlVal(*row.page, row.control, std::round(double(shown)));
}

}  // namespace

int EditConfigNumeric(int control)
{
    const PageValue *row = FindPageValue(control);
    if (row == nullptr || !IsNumeric(*row))
        return -1;
    RoundWholeNumber(*row);
    TakeField(*row);
    ShowField(*row);
    ShowControllerDifferences();
    return 0;
}

void ShowNumericsAtFieldResolution(void)
{
    for (const PageValue &row : PAGE_VALUES) {
        if (!IsNumeric(row))
            continue;
        RoundWholeNumber(row);
        float shown = 0;
        GetCtrlVal(*row.page, row.control, &shown);
        ShowNumericExactly(*row.page, row.control,
                           FieldToControl(ControlToField(shown, row.scale, row.fieldKind),
                                          row.scale, row.fieldKind));
    }
}

void Send_Config(void)
{
    for (const PageValue &row : PAGE_VALUES) {
        if (row.kind == VALUE_SELECTION)
            StoreConfigFieldBits(
                row, uint16_t(SelectionOrDefault(row, ConfigFieldBits(row, ConfigData))),
                &ConfigData);
        else if (IsNumeric(row))
            TakeField(row);
    }
    for (uint8_t &byte : ConfigData.opaqueBytes)
        byte = 0;  // a reply's block is never sent back
    SendConfigWrite();
}

void SendConfigWrite(void)
{
    PackConfigWrite(ConfigData, TxBuffer);
    if (FrameData(COMMAND_CONFIG, TxBuffer, CONFIG_WRITE_LENGTH) == 1)
        NotePagesWritten(TxBuffer);  // the pages' edits are on their way
    RememberConfigWriteSent(ConfigData);
}
