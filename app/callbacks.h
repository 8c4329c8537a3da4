// Every control callback of the panels, declared by the header of its
// module and gathered here.  All have the runtime's shape (panel, control,
// event, callback data, event data 1, event data 2), act on one event kind
// and return 0 unless their module's header says otherwise.  CallbackTable
// lets the panel loader resolve the names that the forms give.
#pragma once

#include "app/history_window.h"
#include "app/language.h"
#include "app/windows.h"
#include "calib/calibration.h"
#include "files/settings_file.h"
#include "link/connect.h"
#include "link/receive.h"
#include "link/scheduler.h"
#include "monitor/livetimer.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "params/editors.h"
#include "params/controller.h"
#include "params/factory.h"
#include "params/selectors.h"
#include "ui/ui.h"

extern const CallbackEntry CallbackTable[];
extern const int CallbackTableSize;
