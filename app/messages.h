// Every message the program shows, in both languages.  English messages
// are titled "Message" and Chinese ones "系统消息" unless the row says
// otherwise.  To add a message: add its id and its row in messages.cpp.
#pragma once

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
    MSG_SETTINGS_BROUGHT_INTO_RANGE, // a load brought values into their
                                     // fields' range; the list follows
    MSG_COUNT
};

struct MessageText {
    const char *englishTitle;
    const char *englishText;
    const char *chineseTitle;
    const char *chineseText;
};

extern const MessageText MessageTable[MSG_COUNT];

// Shows message `id` as a modal pop-up in the language of LanguageSetting
// (2 English, anything else Chinese) and returns when it is dismissed.
void ShowMessage(MessageId id);

// Shows message `id` with `details` on the lines below its text.
void ShowMessageWithDetails(MessageId id, const std::string &details);

// Asks message `id` as a Yes/No question (ConfirmPopup) in the language of
// LanguageSetting; returns 1 for Yes, 0 for No.
int AskQuestion(MessageId id);
