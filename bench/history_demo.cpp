// Every bench drives the simulated controller: its aircraft go into the
// demo's history (history-demo.sqlite3), never into the pilot's.
#include "files/history_store.h"

namespace {
const bool DEMO_HISTORY = (UseDemoHistory(), true);
}
