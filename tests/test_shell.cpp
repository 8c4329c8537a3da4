// Start-up, the language preference and the airframe windows.
#include "app/shell.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// Copies by the string's length, so embedded zeros survive: "lange=2\0\0\0"s yields ten bytes,
// where a plain C string would stop after seven.
std::vector<uint8_t> Bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

// Only the first seven bytes decide: exactly "lange=1" or "lange=2" gives 1 or 2, and whatever
// follows is ignored. A wrong digit, a different case, a short file or no file gives 0, meaning no
// preference.
TEST(Preference, FileContentChoosesTheLanguage)
{
    StartRuntime();
    struct Case {
        const char *name;
        std::vector<uint8_t> content;
        uint8_t expected;
    } cases[] = {
        {"chinese", {'l', 'a', 'n', 'g', 'e', '=', '1', 0, 0, 0}, 1},
        {"english", {'l', 'a', 'n', 'g', 'e', '=', '2', 0, 0, 0}, 2},
        {"english, anything after byte 7", Bytes("lange=2xyz and more"s), 2},
        {"seven bytes are enough", Bytes("lange=2"s), 2},
        {"digit 3", Bytes("lange=3\0\0\0"s), 0},
        {"capital L", Bytes("Lange=2\0\0\0"s), 0},
        {"six bytes", Bytes("lange="s), 0},
        {"empty", {}, 0},
    };
    for (const Case &c : cases) {
        const std::string path = UseScratchPreference("preference");
        WriteBytes(path, c.content);
        EXPECT_EQ(SoftwareConfigCheck(), c.expected) << c.name;
    }
    // Reuses the name of the loop's cases, so the path handed back must not still hold the file
    // the last case wrote.
    const std::string missing = UseScratchPreference("preference");
    EXPECT_EQ(SoftwareConfigCheck(), 0);
    EXPECT_FALSE(FileExists(missing));  // reading never creates the file
}

TEST(Preference, AFifoInItsPlaceIsNoPreferenceAndTakesNothing)
{
    StartRuntime();
    const std::string path = UseScratchPreference("preference-fifo");
    {
        // A reader that waited for a writer would get the English record.
        const FifoGuard fifo(path, Bytes("lange=2\0\0\0"s));
        EXPECT_EQ(SoftwareConfigCheck(), 0);
    }
    // The first guard has gone out of scope by now, which frees the same path for a second FIFO,
    // this time without any content waiting.
    const FifoGuard fifo(path);
    // O_NONBLOCK lets this open return although nobody is writing. With a reader present, a
    // writer's open would succeed as well, so a record written by mistake would really land in the
    // FIFO and be seen below.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    SoftwareConfigWrite(LANGUAGE_ENGLISH);
    char received[16];
    // read gives 0 when no writer is left and -1 when one is open but has sent nothing; both mean
    // that no byte arrived.
    EXPECT_LT(read(reader, received, sizeof received), 1) << "the record went into the FIFO";
    close(reader);
}

TEST(Preference, WritingReplacesOnlyTheFirstTenBytes)
{
    StartRuntime();
    const std::string path = UseScratchPreference("preference-write");
    const std::vector<uint8_t> old = Bytes("lange=1\0\0\0ABCDEFGHIJ"s);
    // Ten record bytes plus ten letters; the expected content below splits the old file at exactly
    // that point.
    ASSERT_EQ(old.size(), 20u);
    WriteBytes(path, old);
    SoftwareConfigWrite(LANGUAGE_ENGLISH);
    std::vector<uint8_t> expected = {'l', 'a', 'n', 'g', 'e', '=', '2', 0, 0, 0};
    expected.insert(expected.end(), old.begin() + 10, old.end());
    EXPECT_EQ(ReadBytes(path), expected);

    // a missing file (and its folder) is created with the 10-byte record
    const std::string fresh = ScratchDir("preference-new") + "/deeper";
    setenv("ROTORDESK_CONFIG_DIR", fresh.c_str(), 1);
    SoftwareConfigWrite(LANGUAGE_CHINESE);
    EXPECT_EQ(ReadBytes(PreferencePath()),
              (std::vector<uint8_t>{'l', 'a', 'n', 'g', 'e', '=', '1', 0, 0, 0}));
    EXPECT_EQ(SoftwareConfigCheck(), LANGUAGE_CHINESE);
}

// Runs the program's start-up; inside the event loop `look` inspects the
// windows, then the operator presses the exit button.
int StartAndLook(const std::function<void()> &look)
{
    // Queued before ProgramMain is called, because that call returns only after the event loop
    // ends; the exit click at the end of the look is what ends it.
    UiTestRunInsideEventLoop([look] {
        look();
        UiTestClick(MAIN_PANEL, EXIT_BUTTON);
    });
    static char name[] = "rotordesk";
    static char *argv[] = {name, nullptr};
    return ProgramMain(1, argv);
}

TEST(StartUp, ComesUpInThePreferredLanguageAndExitsWithZero)
{
    StartRuntime();
    // A null content means no preference file is written, and start-up then falls back to Chinese.
    struct Case {
        const char *content;
        int language;
        const char *exitText;
    } cases[] = {{nullptr, LANGUAGE_CHINESE, "退出"},
                 {"lange=2\0\0\0", LANGUAGE_ENGLISH, "Exit"},
                 {"lange=1\0\0\0", LANGUAGE_CHINESE, "退出"}};
    for (const Case &c : cases) {
        const std::string path = UseScratchPreference("startup");
        if (c.content != nullptr)
            WriteBytes(path, std::vector<uint8_t>(c.content, c.content + 10));
        // Guards against an empty pass: if the event loop never ran, none of the checks inside the
        // look would run either.
        bool looked = false;
        const int status = StartAndLook([&] {
            looked = true;
            EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL));
            for (int n = 1; n <= 8; ++n)
                EXPECT_FALSE(UiTestPanelVisible(AirframePanel(n)));
            int selected = 0;
            GetCtrlVal(MAIN_PANEL, LANGUAGE_SELECT, &selected);
            EXPECT_EQ(selected, c.language);
            EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), c.exitText);
            // Start at 1 so that a getter that leaves its output untouched fails the check; the
            // sum is 0 when the switch and both timers are off.
            int connected = 1, sending = 1, receiving = 1;
            GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &connected);
            GetCtrlAttribute(MAIN_PANEL, SEND_TIMER, ATTR_ENABLED, &sending);
            GetCtrlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED, &receiving);
            EXPECT_EQ(connected + sending + receiving, 0);
            // nothing passes for live before a controller is connected
            EXPECT_EQ(ControlText(MAIN_PANEL, LINK_STATS),
                      c.language == LANGUAGE_ENGLISH ? "not connected" : "未连接");
            EXPECT_EQ(ControlInt(MAIN_PANEL, LINK_LED), 0);
            EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_READOUT_9, ATTR_DIMMED), 1);
            EXPECT_EQ(ControlAttribute(SENSOR_PAGE, SENSOR_GPS_TIME, ATTR_DIMMED), 1);
            EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
            EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
        });
        EXPECT_TRUE(looked);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(LanguageSetting, c.language);
        if (c.content == nullptr) {
            EXPECT_FALSE(FileExists(path));  // start-up never creates the preference
        }
    }
}

// Runs start-up with a copy of uc.u whose entry holding `marker` has one
// byte flipped after its CRC was written; returns ProgramMain's status.
int StartWithDamagedEntry(const std::string &marker)
{
    UseScratchPreference("startup-damaged");
    const std::string dir = ScratchDir("damaged-ui");
    // Copied into a string at once, since the setenv below may invalidate the pointer getenv
    // returned. The variable must already be set, so callers run StartRuntime first.
    const std::string goodDir = std::getenv("ROTORDESK_UI_DIR");
    ResourceFile file;
    EXPECT_TRUE(ReadResourceFile(goodDir + "/uc.u", &file));
    std::vector<std::pair<std::string, std::string>> entries(file.entries.begin(), file.entries.end());
    // Writing the entries anew gives the copy valid checksums; the flip afterwards makes one entry
    // disagree with its own. Changing a bit in place keeps all lengths and positions, so the file
    // can still be read up to that entry.
    WriteResourceFile(dir + "/uc.u", entries);
    std::vector<uint8_t> bytes = ReadBytes(dir + "/uc.u");
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    EXPECT_NE(at, bytes.end());
    // Returning 0 makes the callers' check for -1 fail and avoids writing through the end
    // iterator.
    if (at == bytes.end())
        return 0;
    *at ^= 0x20;
    WriteBytes(dir + "/uc.u", bytes);

    setenv("ROTORDESK_UI_DIR", dir.c_str(), 1);
    // Cleared so that a positive handle afterwards can only come from this start-up, not from an
    // earlier test.
    MAIN_PANEL = 0;
    bool looped = false;
    UiTestRunInsideEventLoop([&] { looped = true; });
    static char name[] = "rotordesk";
    static char *argv[] = {name, nullptr};
    const int status = ProgramMain(1, argv);
    // The queued look refers to the local `looped`, so it has to be drained before this function
    // returns. The condition is never true, so the wait always lasts its full limit.
    UiTestRunUntil([] { return false; }, 20);  // the queued look may run now, outside the loop
    // The environment belongs to the whole process; without this, later tests would load the
    // damaged copy.
    setenv("ROTORDESK_UI_DIR", goodDir.c_str(), 1);
    return status;
}

TEST(StartUp, DamagedPanelFiveEndsWithMinusOneAndShowsNothing)
{
    StartRuntime();
    // flip one byte inside panel 5's form
    const int status = StartWithDamagedEntry("AIRFRAME_CLOSE_4");
    EXPECT_EQ(status, -1);
    EXPECT_GT(MAIN_PANEL, 0);          // panels 1 to 4 were loaded ...
    EXPECT_FALSE(UiTestPanelVisible(MAIN_PANEL));  // ... but none is shown
    EXPECT_GT(AIRFRAME_PANEL_3, 0);
    EXPECT_FALSE(UiTestPanelVisible(AIRFRAME_PANEL_3));
}

TEST(StartUp, DamagedHistoryPanelEndsStartUpAsADamagedPanelDoes)
{
    StartRuntime();
    // StartWithDamagedEntry clears only MAIN_PANEL, so this handle is cleared here; still being 0
    // at the end shows that the damaged panel was never loaded.
    HISTORY_PANEL = 0;
    const int status = StartWithDamagedEntry("HISTORY_CLOSE_BUTTON");
    EXPECT_EQ(status, -1);
    // the line start-up prints names the panel
    EXPECT_NE(std::string(LoadPanelFailure()).find("uc.u: damaged (entry panel10.ui fails its checksum)"),
              std::string::npos)
        << LoadPanelFailure();
    EXPECT_GT(AIRFRAME_PANEL_8, 0);  // the nine before it loaded ...
    EXPECT_FALSE(UiTestPanelVisible(MAIN_PANEL));  // ... and nothing is shown
    EXPECT_FALSE(UiTestPanelVisible(AIRFRAME_PANEL_8));
    EXPECT_EQ(HISTORY_PANEL, 0);
}

TEST(AirframeWindows, DoubleClickShowsAndCloseHidesOnlyItsOwn)
{
    StartRuntime();
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    // Starts with all eight hidden, so a window seen later must have been opened by a double
    // click.
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    // Window 5 is opened first and left open, so that closing window 3 further down can show it
    // leaves another open window alone.
    UiTestDoubleClick(BASIC_PAGE, AIRFRAME_VIEW_5);
    ASSERT_TRUE(UiTestPanelVisible(AIRFRAME_PANEL_5));

    UiTestSingleClick(BASIC_PAGE, AIRFRAME_VIEW_3);
    EXPECT_FALSE(UiTestPanelVisible(AIRFRAME_PANEL_3));
    UiTestDoubleClick(BASIC_PAGE, AIRFRAME_VIEW_3);
    EXPECT_TRUE(UiTestPanelVisible(AIRFRAME_PANEL_3));
    // A second double click on an open window must leave it open, not toggle it shut.
    UiTestDoubleClick(BASIC_PAGE, AIRFRAME_VIEW_3);
    EXPECT_TRUE(UiTestPanelVisible(AIRFRAME_PANEL_3));
    EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL));  // showing one hides nothing

    UiTestClick(AIRFRAME_PANEL_3, AIRFRAME_CLOSE_3);
    EXPECT_FALSE(UiTestPanelVisible(AIRFRAME_PANEL_3));
    EXPECT_TRUE(UiTestPanelVisible(AIRFRAME_PANEL_5));
    EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL));
    // The six windows that were never double-clicked must still be hidden.
    for (int n : {1, 2, 4, 6, 7, 8})
        EXPECT_FALSE(UiTestPanelVisible(AirframePanel(n))) << n;
    UiTestClick(AIRFRAME_PANEL_5, AIRFRAME_CLOSE_5);
    EXPECT_FALSE(UiTestPanelVisible(AIRFRAME_PANEL_5));
}

}  // namespace
