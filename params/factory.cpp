// Factory defaults: after the operator confirmed, both records into their
// factory state, the factory values onto the pages and the factory
// configuration written at once, whatever page is active.  The
// controller's acknowledgement is reported like any write's.
#include "params/factory.h"

#include "app/messages.h"
#include "files/history.h"
#include "files/para.h"
#include "link/state.h"
#include "params/battery.h"
#include "params/config.h"
#include "params/pages.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "ui/panels.h"

#include <cstring>

// The opaque block of the factory write; every other factory value is in
// the page-value table.
static const uint8_t FACTORY_OPAQUE_BYTES[12] = {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0};

// One row's factory value into Para, as a save would store it from a
// control showing it.
static void PutParaFactoryValue(const PageValue &row)
{
    char *at = reinterpret_cast<char *>(&Para) + row.paraOffset;
    const float shown = float(row.factory);
    const float stored = float(double(shown) * double(row.paraScale));
    switch (row.paraKind) {
    case PARA_U8: *reinterpret_cast<uint8_t *>(at) = uint8_t(row.factory); break;
    case PARA_U16: *reinterpret_cast<uint16_t *>(at) = uint16_t(row.factory); break;
    case PARA_F32: std::memcpy(at, &stored, sizeof stored); break;
    case PARA_F32_TRIPLE:
        for (int k = 0; k < 3; ++k)
            std::memcpy(at + k * sizeof(float), &stored, sizeof stored);
        break;
    case PARA_F32_SEVEN:
        for (int k = 0; k < 7; ++k)
            std::memcpy(at + k * sizeof(float), &stored, sizeof stored);
        break;
    case PARA_I32:
    case PARA_NONE: break;
    }
}

int ResumeFactory(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // Disconnected, the question says that only the pages change.
    if (AskQuestion(Com.connected == 1 ? MSG_FACTORY_CONFIRM : MSG_FACTORY_CONFIRM_OFFLINE) != 1)
        return 0;
    KeepUnwrittenEdits();  // before the factory values replace them
    // Para and ConfigData: every row but the controller's information
    // values, which stay as they are.
    for (const PageValue &row : PAGE_VALUES) {
        if (row.kind == VALUE_INFO)
            continue;
        PutParaFactoryValue(row);
        if (row.kind == VALUE_SELECTION)
            SetSelection(row, unsigned(row.factory));
        else if (row.kind != VALUE_CONSTANT)
            StoreConfigFieldBits(row, ControlToField(float(row.factory), row.scale, row.fieldKind),
                                 &ConfigData);
    }
    FillMixerRows(&Para, Para.airframeType);
    std::memcpy(ConfigData.opaqueBytes, FACTORY_OPAQUE_BYTES, sizeof FACTORY_OPAQUE_BYTES);

    // A voltage limit that excludes a factory voltage widens just enough to
    // hold it, so that the page shows what the controller is sent; then the
    // battery type follows the factory voltages as it follows a reply's, so
    // the selector never claims a type whose window the voltages lie outside.
    ShowConfigOnPages(0);
    ShowBatteryType(BatteryTypeOfReply(ConfigData.lowVoltage));
    SendConfigWrite();
    NotePagesTakenOver();
    if (Com.connected == 1)
        HistoryRecordFactoryReset(TxBuffer);
    return 0;
}
