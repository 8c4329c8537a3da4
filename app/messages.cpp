// Message texts; see messages.h.
#include "app/messages.h"

#include "app/panelset.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>

// Holds every message text in both languages and runs the modal pop-ups that show them. The
// showing functions look up the row by MessageId, choose title and text by LanguageSetting, open
// the pop-up and call RememberShown once it has closed. ShowMessage alone first asks
// IsQuietRepeat, which measures the new message against what RememberShown stored, and may count
// it instead of showing it. Rows are found by position, so they must stand in the order of the
// enum; a row left out would still compile, shift the later ones and leave null texts at the end.
const MessageText MessageTable[MSG_COUNT] = {
    /* MSG_DEVICE_OPEN_FAILED */ {"USB", "Unable to open device！", "USB", "不能打开设备！"},
    /* MSG_CALIBRATION_FINISHED */ {"Message", "Calibration Finish！", "系统消息", "校准完成！"},
    /* MSG_WRITE_SUCCESSFUL */ {"Message", "Write Successful！", "系统消息", "配置发送成功！"},
    /* MSG_RESET_SYSTEM */ {"Message", "Reset System！", "系统消息", "正在重启！"},
    /* MSG_READ_SUCCESSFUL */ {"Message", "Read Successful！", "系统消息", "参数读取成功！"},
    // The firmware message exists in Chinese only and is shown in both interfaces.
    /* MSG_FIRMWARE_TOO_OLD */ {"固件版本低", "检测到固件版本过低，请更新固件！", "固件版本低",
                                "检测到固件版本过低，请更新固件！"},
    /* MSG_SETTINGS_UNREADABLE */ {"Message", "Unable to read the settings file; nothing was changed！",
                                   "系统消息", "无法读取数据文件，参数未改变！"},
    /* MSG_SETTINGS_TOO_SHORT */ {"Message", "This is not a settings file (fewer than 272 bytes); nothing was changed！",
                                  "系统消息", "该文件不是数据文件（不足272字节），参数未改变！"},
    /* MSG_SETTINGS_NOT_SAVED */ {"Message", "Unable to save the settings file！", "系统消息",
                                  "数据文件保存失败！"},
    /* MSG_LANGUAGE_NOT_LOADED */ {"Message", "Unable to load the other language; the interface stays as it was！",
                                   "系统消息", "无法加载另一种语言的界面，界面保持不变！"},
    /* MSG_CONTROLLER_LOST */ {"Message", "Controller disconnected！", "系统消息",
                               "飞控已断开连接！"},
    /* MSG_DEVICE_ACCESS_DENIED */ {"USB",
                                    "Unable to open device！\n"
                                    "You have no access to the device: install the udev rule "
                                    "70-rotordesk.rules of the rotordesk package and replug the "
                                    "controller！",
                                    "USB",
                                    "不能打开设备！\n"
                                    "当前用户没有访问该设备的权限：请安装 rotordesk 软件包的 udev "
                                    "规则 70-rotordesk.rules，然后重新插拔控制器！"},
    /* MSG_RECORD_NEEDS_LINK */ {"Message", "Connect to the controller to record its data！",
                                 "系统消息", "请先连接飞控再记录数据！"},
    /* MSG_RECORD_NOT_OPENED */ {"Message", "The recording file cannot be created！",
                                 "系统消息", "无法创建记录文件！"},
    /* MSG_RECORD_WRITE_FAILED */ {"Message",
                                   "Recording stopped: the file cannot be written (disk full or "
                                   "folder gone). The data written so far is kept！",
                                   "系统消息",
                                   "记录已停止：文件无法写入（磁盘已满或文件夹不存在），"
                                   "已写入的数据已保留！"},
    /* MSG_VERIFY_MATCH */ {"Message", "The controller holds exactly what the pages show！",
                            "系统消息", "飞控参数与页面完全一致！"},
    /* MSG_VERIFY_DIFFERS */ {"Message", "These settings differ from the controller！", "系统消息",
                              "以下参数与飞控不同！"},
    /* MSG_VERIFY_NO_REPLY */ {"Message",
                               "The controller did not answer the verification within a second; "
                               "an answer that comes later will still be compared with the pages！",
                               "系统消息", "飞控未在一秒内回应参数校验；之后收到的回应仍会与页面比较！"},
    /* MSG_FACTORY_CONFIRM */ {"Message",
                               "Restore factory settings and write them to the controller now?",
                               "系统消息", "恢复出厂设置并立即写入飞控？"},
    /* MSG_FACTORY_CONFIRM_OFFLINE */ {
        "Message",
        "Restore factory settings on the pages? Nothing is sent while the controller is not "
        "connected.",
        "系统消息", "将页面恢复为出厂设置？飞控未连接，不会发送任何数据。"},
    /* MSG_SETTINGS_BROUGHT_INTO_RANGE */ {
        "Message", "These settings of the file lay beyond their range and were brought into it！",
        "系统消息", "文件中以下参数超出范围，已调整到范围内！"},
    /* MSG_HISTORY_REPLACED */ {
        "Message",
        "The configuration history was damaged. It was moved aside under the name below and "
        "a new one begun！",
        "系统消息", "参数历史记录已损坏，已改名保存为下面的文件，并新建了历史记录！"},
    /* MSG_HISTORY_OFF */ {
        "Message",
        "The configuration history cannot be used; configurations are not kept during this "
        "run. Configuring works as ever！",
        "系统消息", "无法使用参数历史记录，本次运行不保存参数记录，参数设置不受影响！"},
    /* MSG_HISTORY_DELETE_CONFIRM */ {"Message",
                                      "Delete this entry from the configuration history?",
                                      "系统消息", "从参数历史记录中删除该条目？"},
    /* MSG_HISTORY_NO_CONFIG */ {"Message",
                                 "This entry holds no configuration; nothing was changed！",
                                 "系统消息", "该条目不包含参数，参数未改变！"},
    /* MSG_TEXT_LINES_LEFT_OUT */ {
        "Message",
        "These lines of the file were not understood or are missing; those settings keep "
        "the values the pages showed！",
        "系统消息", "文件中以下各行无法识别或缺失，相应参数保持页面原值！"},
    /* MSG_TEXT_NOT_SETTINGS */ {"Message",
                                 "This file holds no settings; nothing was changed！",
                                 "系统消息", "该文件不包含参数，参数未改变！"},
    /* MSG_TEXT_NOT_SAVED */ {"Message", "Unable to save the text file！", "系统消息",
                              "文本文件保存失败！"},
    /* MSG_RESTART_CONFIRM */ {"Message", "Restart the controller now?", "系统消息",
                               "立即重启飞控？"},
    /* MSG_HISTORY_LABEL_PROMPT */ {"Label", "Label of this entry (empty for none):", "标签",
                                    "该条目的标签（留空则不加标签）："},
    /* MSG_HISTORY_NAME_PROMPT */ {"Name this aircraft",
                                   "Name of this aircraft (empty to show its values):",
                                   "命名此飞行器", "此飞行器的名称（留空则显示其数值）："},
    /* MSG_HISTORY_NOT_WRITTEN */ {
        "Message",
        "The configuration history cannot be written. Entries are kept in this window and "
        "written as soon as the database takes them again. Configuring works as ever！",
        "系统消息",
        "无法写入参数历史记录。条目暂存在历史记录窗口中，数据库恢复可写后立即写入，"
        "参数设置不受影响！"},
};

MessageMemoryRecord MessageMemory;
// Goes up when a pop-up has closed, not when it opens, so a value read while one is still up does
// not include it.
uint32_t MessagesShown;

void ResetMessageRecords(void)
{
    // A fresh record brings back the member defaults. lastShown becomes MSG_COUNT, which matches
    // no message; 0 would mean MSG_DEVICE_OPEN_FAILED. The tool tip of LINK_STATS is left as it
    // is.
    MessageMemory = MessageMemoryRecord{};
    MessagesShown = 0;
}

static int64_t SteadyClockMs(void)
{
    using namespace std::chrono;
    // Steady, so setting the system's time cannot stretch or shorten the quiet period. Its zero
    // point is arbitrary: only differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t (*MessageClock)(void) = SteadyClockMs;

// The messages whose identical repeats may go unshown: only the controller
// brings them, and a repeat tells the operator nothing new.
static const MessageId QUIET_REPEATS[] = {MSG_CALIBRATION_FINISHED, MSG_WRITE_SUCCESSFUL,
                                          MSG_RESET_SYSTEM, MSG_FIRMWARE_TOO_OLD};

// The tool tip of LINK_STATS, by language: the repeats not shown.
static const char *const REPEATS_ENGLISH = "Repeated messages not shown: %u";
// Both formats take exactly one %u, the unsigned count CountRepeat passes; a change to one must
// keep that.
static const char *const REPEATS_CHINESE = "未显示的重复消息：%u";

// LanguageSetting is read at each call, so a changed language takes effect with the next pop-up.
// Language relies on this when a load fails: it puts the old value back before it shows
// MSG_LANGUAGE_NOT_LOADED.
static const char *Title(const MessageText &message)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? message.englishTitle : message.chineseTitle;
}

static const char *Text(const MessageText &message)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? message.englishText : message.chineseText;
}

// True when `id` may be left unshown. A repeat left unshown does not renew the dismissal time, so
// the quiet period is not extended by it: a controller that repeats without pause gets its message
// shown again once REPEAT_QUIET_MS has passed since the last dismissal.
static bool IsQuietRepeat(MessageId id)
{
    const bool mayGoUnshown = std::find(std::begin(QUIET_REPEATS), std::end(QUIET_REPEATS), id) !=
                              std::end(QUIET_REPEATS);
    // Only the message shown last is remembered, so another one in between ends the quiet: write,
    // restart, write acknowledged in quick succession gives three pop-ups.
    if (!mayGoUnshown || MessageMemory.lastShown != id || MessageMemory.lastLanguage != LanguageSetting ||
        MessageMemory.operatorActions != OperatorActionCount())
        return false;
    const int64_t sinceDismissal = MessageClock() - MessageMemory.lastDismissedMs;
    // With a dismissal at 10000 ms, a repeat at 12000 is still quiet (2000) and one at 12001 is
    // shown. A negative difference, possible when MessageClock is replaced, counts as no repeat,
    // so the message is shown rather than lost.
    return sinceDismissal >= 0 && sinceDismissal <= REPEAT_QUIET_MS;
}

// Counts a repeat left unshown and puts the count into LINK_STATS' tool tip.
static void CountRepeat(void)
{
    MessageMemory.repeatsNotShown++;
    char text[96];
    // The longest English text is 29 characters and ten digits, well within the buffer. The cast
    // makes the argument match %u whatever type uint32_t is.
    std::snprintf(text, sizeof text, LanguageSetting == LANGUAGE_ENGLISH ? REPEATS_ENGLISH : REPEATS_CHINESE,
                  unsigned(MessageMemory.repeatsNotShown));
    SetCtrlAttribute(MAIN_PANEL, LINK_STATS, ATTR_TOOLTIP_TEXT, text);
}

// Notes message `id` as the one last shown, just dismissed.  Every path
// that shows a message ends here, so that a repeat is measured against
// whatever the operator saw last.
static void RememberShown(MessageId id)
{
    MessageMemory.lastShown = id;
    MessageMemory.lastLanguage = LanguageSetting;
    // The pop-up has returned by now, so the time it stood open does not use up the quiet period.
    // The action count is read here as well: whatever was counted before the closing belongs to
    // the baseline, and only a later action makes a repeat visible again.
    MessageMemory.lastDismissedMs = MessageClock();
    MessageMemory.operatorActions = OperatorActionCount();
    MessagesShown++;
}

bool ShowMessage(MessageId id)
{
    // Decided before anything opens. This path skips RememberShown, so neither MessagesShown nor
    // the remembered dismissal changes.
    if (IsQuietRepeat(id)) {
        CountRepeat();
        return false;
    }
    MessagePopup(Title(MessageTable[id]), Text(MessageTable[id]));
    RememberShown(id);
    return true;
}

void ShowMessageWithDetails(MessageId id, const std::string &details)
{
    // No test for a repeat here, not even for an id listed in QUIET_REPEATS. The joined string is
    // a local that lives until the pop-up has returned, so its c_str() stays valid meanwhile.
    const std::string text = std::string(Text(MessageTable[id])) + "\n" + details;
    MessagePopup(Title(MessageTable[id]), text.c_str());
    RememberShown(id);
}

int AskQuestion(MessageId id)
{
    // The answer is held back until the question is remembered; a controller message that follows
    // is then compared with the question and is not taken for a repeat of what came before it.
    const int answer = ConfirmPopup(Title(MessageTable[id]), Text(MessageTable[id]));
    RememberShown(id);
    return answer;
}

bool AskForText(MessageId id, const std::string &details, std::string *text, size_t maxBytes)
{
    // Without details no line break is added, so the prompt does not end in an empty line.
    const std::string message =
        details.empty() ? std::string(Text(MessageTable[id])) : std::string(Text(MessageTable[id])) + "\n" + details;
    // The prompt edits a copy, which is what leaves *text untouched when the operator cancels.
    std::string buffer = *text;
    // One byte more than maxBytes, for the terminating NUL. With maxBytes 40, a 5-byte text
    // becomes 41 bytes, 5 of text and 36 NULs, which gives the field room for a longer answer.
    buffer.resize(maxBytes + 1, '\0');
    const int answer = PromptPopup(Title(MessageTable[id]), message.c_str(), buffer.data(), buffer.size());
    RememberShown(id);
    // Anything but 1 counts as cancelled. On OK the answer is copied through c_str(), which stops
    // at the first NUL; assigning the buffer itself would carry the padding along and make every
    // answer maxBytes + 1 long.
    if (answer != 1)
        return false;
    *text = buffer.c_str();
    return true;
}

void ResetMessageRepeats(int mainPanel)
{
    // Only the count starts afresh. The last message and its dismissal stay remembered, so a
    // repeat arriving right after this call can still go unshown and becomes number 1.
    MessageMemory.repeatsNotShown = 0;
    SetCtrlAttribute(mainPanel, LINK_STATS, ATTR_TOOLTIP_TEXT, "");
}
