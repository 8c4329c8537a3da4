// A value the operator commits always reaches its editor, whatever callback
// or message is running when the commit happens: typed into a numeric, the
// entry is finished when a message takes the focus, and the commit is
// delivered once that message's callback has ended.
#include "tests/params_support.h"

#include "link/state.h"
#include "params/controller.h"

#include <functional>

namespace {

class ValueCommitTest : public ParamsTest {
protected:
    void TearDown() override
    {
        UiTestWhilePopupOpen({});
        ParamsTest::TearDown();
    }

    // The operator types `text` into GAIN_ATTITUDE without Enter; the next
    // message that opens takes the focus, which finishes the entry.
    static void TypeUntilAMessageOpens(const std::string &text)
    {
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX), 0);
        ASSERT_EQ(UiTestTypeText(GAIN_PAGE, GAIN_ATTITUDE, text), 0);
        UiTestWhilePopupOpen([] {
            if (!UiTestPopups().empty())
                UiTestLeaveField(GAIN_PAGE, GAIN_ATTITUDE);
        });
    }
};

// {message opened by a receive tick, by a timer, by a button's callback} x
// {English, Chinese}: the typed 1.237 goes through its editor, so the page
// shows what the write sends, and the mark and the line say that it
// differs from the controller.
TEST_F(ValueCommitTest, AnEntryFinishedByAMessageGoesThroughItsEditor)
{
    struct Opener {
        const char *name;
        std::function<void()> open;
        const char *english, *chinese;  // the message it opens
    };
    const Opener openers[] = {
        {"calibration finished, from a receive tick",
         [] {
             const uint8_t ack[] = {0x04, 0x00};
             ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
             ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
         },
         "Calibration Finish！", "校准完成！"},
        {"a Verify unanswered, from VERIFY_TIMER",
         [] {
             StillPlotClock clock;
             ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
             StillPlotClock::now += ANSWER_TIMEOUT_MS;  // its second is over
             ASSERT_EQ(UiTestTick(MAIN_PANEL, VERIFY_TIMER), 1);
         },
         "The controller did not answer the verification within a second; an answer that "
         "comes later will still be compared with the pages！",
         "飞控未在一秒内回应参数校验；之后收到的回应仍会与页面比较！"},
        {"the factory question, from FACTORY_BUTTON (answered No)",
         [] { ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0); },
         "Restore factory settings and write them to the controller now?",
         "恢复出厂设置并立即写入飞控？"},
    };
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        for (const Opener &opener : openers) {
            SCOPED_TRACE(std::string(opener.name) +
                         (language == LANGUAGE_ENGLISH ? ", English" : ", Chinese"));
            TearDown();
            SetUp();
            if (language == LANGUAGE_CHINESE) {
                SwitchLanguage(LANGUAGE_CHINESE);
                ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
            }
            ASSERT_EQ(Deliver(ControllerReply()), 1);  // attitude gain -1.50
            UiTestClearPopups();

            TypeUntilAMessageOpens("1.237");
            opener.open();
            UiTestWhilePopupOpen({});
            ASSERT_EQ(UiTestPopups().size(), 1u);
            EXPECT_EQ(UiTestPopups()[0].text,
                      language == LANGUAGE_ENGLISH ? opener.english : opener.chinese);

            EXPECT_EQ(UiTestShownText(GAIN_PAGE, GAIN_ATTITUDE), "1.23");
            EXPECT_EQ(Held(GAIN_ATTITUDE), 1.23f);
            EXPECT_EQ(ConfigData.attitudeGain, 123);
            EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_ATTITUDE),
                      language == LANGUAGE_ENGLISH ? "Controller: -1.50" : "飞控：-1.50");
            EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS),
                      language == LANGUAGE_ENGLISH
                          ? "1 setting differs from the controller's settings as read at 14:03:12"
                          : "1 项参数与 14:03:12 读取的飞控参数不同");
            ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
            Write();
            EXPECT_EQ(PayloadU16(LastWrite(), 8), 123);
        }
    }
}

// Only value commits wait for the running callback: a timer tick and a
// button's press that come while a message is open are dropped.
TEST_F(ValueCommitTest, TicksAndPressesDuringAMessageAreDropped)
{
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);
    int tickedInside = -1;
    UiTestWhilePopupOpen([&] {
        tickedInside = UiTestTick(MAIN_PANEL, SEND_TIMER);
        UiTestClick(MAIN_PANEL, READ_BUTTON);
    });
    const uint8_t ack[] = {0x04, 0x00};
    ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
    const size_t written = SimWrittenReports().size();
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    UiTestWhilePopupOpen({});
    EXPECT_EQ(tickedInside, 0);
    EXPECT_EQ(SimWrittenReports().size(), written) << "the tick inside the message sent";
    EXPECT_EQ(CalibFlag, 1) << "the Read pressed inside the message replaced the calibration";
}

// A language chosen while a message is open is delivered after it, and the
// entry finished behind it belongs to the old panels, which are gone by
// then: it reaches no editor, and the new pages still show what the write
// sends.
TEST_F(ValueCommitTest, ACommitForAReplacedPanelIsDroppedAndThePagesStillShowWhatIsSent)
{
    ASSERT_EQ(Deliver(ControllerReply()), 1);
    UiTestClearPopups();
    UseScratchPreference("value-commits-language");
    const int oldMain = MAIN_PANEL;
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX), 0);
    ASSERT_EQ(UiTestTypeText(GAIN_PAGE, GAIN_ATTITUDE, "1.237"), 0);
    UiTestWhilePopupOpen([oldMain] {
        UiTestChooseItem(oldMain, LANGUAGE_SELECT, LANGUAGE_CHINESE - 1);
        UiTestLeaveField(GAIN_PAGE, GAIN_ATTITUDE);
    });
    const uint8_t ack[] = {0x04, 0x00};
    ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    UiTestWhilePopupOpen({});

    EXPECT_EQ(LanguageSetting, LANGUAGE_CHINESE);
    ASSERT_NE(MAIN_PANEL, oldMain);
    EXPECT_EQ(UiTestShownText(GAIN_PAGE, GAIN_ATTITUDE), "1.23");
    EXPECT_EQ(Held(GAIN_ATTITUDE), 1.23f);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
    Write();
    EXPECT_EQ(PayloadU16(LastWrite(), 8), 123);
}

}  // namespace
