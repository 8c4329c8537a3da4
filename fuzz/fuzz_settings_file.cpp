// A settings file of any content and length, loaded with LOAD_BUTTON: the
// file dialog is answered with a scratch file that holds the input.  The
// loaded values then go out in a configuration write, as the operator's
// next press of WRITE_BUTTON would send them.
//
// Aborts (a finding) when the load does not reach the file through its
// dialog, when a complete file does not become Para byte for byte, or when
// a short one changes Para or shows anything but its one message.
#include "app/shell.h"
#include "files/para.h"
#include "fuzz/fuzz_support.h"
#include "ui/panels.h"
#include "ui/uitest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "rotordesk fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    FuzzConnect();
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    static const std::string path = FuzzScratchDir() + "/settings.cfg";
    FuzzWriteFile(path, data, size);
    uint8_t before[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, before);

    // Every input starts with no dialog recorded and one answer waiting, so
    // the recorder holds one dialog at most however long the run.
    UiTestClearFileDialogs();
    UiTestClearPopups();
    UiTestAnswerNextFileDialog(path);
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    if (UiTestFileDialogs().size() != 1)
        Fail("LOAD_BUTTON did not open exactly one file dialog");

    uint8_t after[SETTINGS_RECORD_SIZE];
    EncodeSettingsRecord(Para, after);
    if (size >= SETTINGS_RECORD_SIZE) {
        if (!UiTestPopups().empty())
            Fail("a complete settings file brought a message");
        if (std::memcmp(after, data, SETTINGS_RECORD_SIZE) != 0)
            Fail("a complete settings file did not become Para byte for byte");
    } else {
        if (UiTestPopups().size() != 1)
            Fail("a short settings file did not bring exactly one message");
        if (std::memcmp(after, before, SETTINGS_RECORD_SIZE) != 0)
            Fail("a short settings file changed Para");
    }

    UiTestClick(MAIN_PANEL, WRITE_BUTTON);
    FuzzDrainInput();
    UiTestClearPopups();
    return 0;
}
