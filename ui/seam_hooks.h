// What the runtime offers its test seam (uitest.cpp): a recorder that takes
// the place of the screen's pop-ups, and access to the widgets of loaded
// controls so that the seam can operate them as the operator would.  The
// runtime owns this interface and never calls the seam: it only asks
// whether a recorder is installed.
#pragma once

#include <string>

class QWidget;

// The arguments of a FileSelectPopup call, as the dialog would receive them.
struct FileDialogRequest {
    std::string directory;
    std::string fileSpec;
    std::string filter;
    std::string title;
    int buttonLabel;
    int restrictDirectory;
    int restrictExtension;
    int allowCancel;
    int allowMakeDirectory;
};

// Takes the pop-ups while installed; MessagePopup, ConfirmPopup,
// PromptPopup and FileSelectPopup return at once with what it says.
struct PopupRecorder {
    virtual ~PopupRecorder() = default;
    // A message box was shown and dismissed.
    virtual void MessageShown(const std::string &title, const std::string &text) = 0;
    // A file dialog was shown: fills *path and returns true for a chosen
    // path, false for a cancel.
    virtual bool AnswerFileDialog(const FileDialogRequest &dialog, std::string *path) = 0;
    // A yes/no question was asked: true for Yes, false for No.
    virtual bool AnswerConfirm(const std::string &title, const std::string &text) = 0;
    // A line of text was asked for, the field holding `proposed`: fills
    // *answer and returns true for OK, false for Cancel.
    virtual bool AnswerPrompt(const std::string &title, const std::string &message,
                              const std::string &proposed, std::string *answer) = 0;
};

// Installs `recorder` (nullptr: pop-ups go to the screen again).  The
// recorder must outlive its installation.
void InstallPopupRecorder(PopupRecorder *recorder);

// The widget of a control, or of a panel or page; nullptr when the handle or
// control does not exist.
QWidget *UiWidgetOf(int panel, int control);
QWidget *UiPanelWidget(int panel);
// Lets one interval of an enabled timer elapse; false when the timer is
// disabled or the tick was dropped because a callback was running.
bool UiTimerTick(int panel, int control);
// Brings what the screen shows up to date with every control's value.
void UiFlushDisplay();
// Whether the guard in front of Qt's AT-SPI adaptor stands on the bus.
bool UiAtSpiGuardStanding();
