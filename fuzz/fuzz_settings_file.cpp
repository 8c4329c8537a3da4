// A settings file of any content and length, loaded with LOAD_BUTTON: the
// file dialog is answered with a scratch file that holds the input.
#include "app/shell.h"
#include "fuzz/fuzz_support.h"
#include "ui/panels.h"
#include "ui/uitest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    static const std::string path = FuzzScratchDir() + "/settings.cfg";
    FuzzWriteFile(path, data, size);
    // One answer waits at a time, so a load that opens no dialog does not
    // pile answers up for later ones.
    static size_t answersGiven = 0;
    if (UiTestFileDialogs().size() >= answersGiven) {
        UiTestAnswerNextFileDialog(path);
        answersGiven = UiTestFileDialogs().size() + 1;
    }
    UiTestClick(MAIN_PANEL, LOAD_BUTTON);
    UiTestClearPopups();
    return 0;
}
