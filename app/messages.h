// Every message the program shows, in both languages.  English messages
// are titled "Message" and Chinese ones "系统消息" unless the row says
// otherwise.  To add a message: add its id and its row in messages.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum MessageId {
    MSG_DEVICE_OPEN_FAILED,   // the controller cannot be opened
    MSG_CALIBRATION_FINISHED, // acknowledgement of a calibration
    MSG_WRITE_SUCCESSFUL,     // acknowledgement of a configuration write
    MSG_RESET_SYSTEM,         // acknowledgement of a restart
    MSG_READ_SUCCESSFUL,      // configuration reply decoded
    MSG_FIRMWARE_TOO_OLD,     // configuration reply too short; Chinese only
    MSG_SETTINGS_UNREADABLE,  // a settings file cannot be opened or read
    MSG_SETTINGS_TOO_SHORT,   // a file holds fewer bytes than a settings file
    MSG_SETTINGS_NOT_SAVED,   // a settings file cannot be opened or written
    MSG_LANGUAGE_NOT_LOADED,  // the panels of the other language cannot load
    MSG_CONTROLLER_LOST,      // a read failed: the controller is gone
    MSG_DEVICE_ACCESS_DENIED, // the controller is attached but cannot be
                              // opened: the open-failure text and the udev
                              // rule that grants access
    MSG_RECORD_NEEDS_LINK,    // the record switch was turned on while
                              // disconnected
    MSG_RECORD_NOT_OPENED,    // the recording's file cannot be created
    MSG_RECORD_WRITE_FAILED,  // the recording's file cannot be written: the
                              // recording stopped, what was written stays
    MSG_VERIFY_MATCH,         // a Verify found the controller as the pages
    MSG_VERIFY_DIFFERS,       // a Verify found differences; the list follows
    MSG_VERIFY_NO_REPLY,      // a Verify got no answer in time
    MSG_FACTORY_CONFIRM,      // the question before a factory reset
    MSG_FACTORY_CONFIRM_OFFLINE, // the same while disconnected: only the
                                 // pages change
    MSG_SETTINGS_BROUGHT_INTO_RANGE, // a load brought values into their
                                     // fields' range; the list follows
    MSG_HISTORY_REPLACED,     // the history's database was damaged: moved
                              // aside (its new name follows), a new one begun
    MSG_HISTORY_OFF,          // the history's database cannot be used this
                              // run; the reason follows
    MSG_HISTORY_DELETE_CONFIRM, // the question before deleting an entry
    MSG_HISTORY_NO_CONFIG,    // an entry without a configuration to use
    MSG_TEXT_LINES_LEFT_OUT,  // a text of settings had lines not understood
                              // or lacked settings; the list follows
    MSG_TEXT_NOT_SETTINGS,    // a text file holds no settings at all
    MSG_TEXT_NOT_SAVED,       // a text file cannot be written
    MSG_RESTART_CONFIRM,      // the question before a restart
    MSG_HISTORY_LABEL_PROMPT, // asks for an entry's label
    MSG_HISTORY_NAME_PROMPT,  // asks for an aircraft's name; its values follow
    MSG_HISTORY_NOT_WRITTEN,  // the history's database refuses a write (disk
                              // full, I/O error): the reason follows
    MSG_COUNT
};

struct MessageText {
    const char *englishTitle;
    const char *englishText;
    const char *chineseTitle;
    const char *chineseText;
};

extern const MessageText MessageTable[MSG_COUNT];

// A controller that repeats itself must not bury the window in message
// boxes.  A message that only the controller brings and that says nothing
// new when repeated (the acknowledgements MSG_CALIBRATION_FINISHED,
// MSG_WRITE_SUCCESSFUL, MSG_RESET_SYSTEM and MSG_FIRMWARE_TOO_OLD) is not
// shown again when it is the same message, in the same language, as the one
// last shown, no operator action (OperatorActionCount) came between, and it
// arrives within REPEAT_QUIET_MS of that one's dismissal, by MessageClock.
// It is counted instead, and the count is the tool tip of LINK_STATS, e.g.
// "Repeated messages not shown: 62" or "未显示的重复消息：62".  Every other
// message, the first of each kind and any message after an operator action
// is always shown.
enum { REPEAT_QUIET_MS = 2000 };

// What the message layer remembers; MessageMemoryRecord{} is the state at
// start, nothing shown yet.
struct MessageMemoryRecord {
    int lastShown = MSG_COUNT;          // MessageId last shown; MSG_COUNT: none
    uint8_t lastLanguage = 0;           // LanguageSetting it was shown in
    int64_t lastDismissedMs = 0;        // MessageClock() when it was dismissed
    unsigned long operatorActions = 0;  // OperatorActionCount() then
    uint32_t repeatsNotShown = 0;       // repeats not shown since ResetMessageRepeats
};

extern MessageMemoryRecord MessageMemory;

// MessageMemory and MessagesShown back to their state at start
// (MessageClock stays).  For test set-up only; the program never forgets
// what it showed.
void ResetMessageRecords(void);

// Milliseconds of a steady clock; defaults to the monotonic clock, and a
// test may replace it.
extern int64_t (*MessageClock)(void);

// Shows message `id` as a modal pop-up in the language of LanguageSetting
// (2 English, anything else Chinese) and returns when it is dismissed:
// true.  A repeat left unshown by the rule above returns false at once,
// counted, with the tool tip of LINK_STATS on MAIN_PANEL brought up to date.
bool ShowMessage(MessageId id);

// Shows message `id` with `details` on the lines below its text; always
// shown (the details make each one new), and remembered as the last shown.
void ShowMessageWithDetails(MessageId id, const std::string &details);

// Asks message `id` as a Yes/No question (ConfirmPopup) in the language of
// LanguageSetting; returns 1 for Yes, 0 for No.  Always asked, and
// remembered as the last message shown.
int AskQuestion(MessageId id);

// Asks for a line of text with message `id` (PromptPopup), `details` on
// the lines below its text when not empty, the field holding *text at
// first and taking at most `maxBytes` bytes of UTF-8.  Returns true with
// the answer in *text when the operator pressed OK; false, *text as it
// was, when they cancelled.  Always asked, and remembered as the last
// message shown.
bool AskForText(MessageId id, const std::string &details, std::string *text, size_t maxBytes);

// Messages shown since the program started; the receive loop compares it
// before and after handling a frame to know whether the frame brought one.
// A repeat left unshown does not count.
extern uint32_t MessagesShown;

// Starts the count of repeats not shown afresh and empties the tool tip of
// LINK_STATS on `mainPanel`; the link statistics start afresh with it.
void ResetMessageRepeats(int mainPanel);
