// Pop-ups and file dialogs: modal message boxes and the file dialog over
// the visible panel.  While a recorder is installed (the test seam installs
// one) they go to it instead of the screen.  No callback runs while one is
// open, and when it closes the keyboard focus goes back where it was.
#include "ui/runtime.h"

#include "ui/seam_hooks.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <cstring>

using namespace ui_runtime;

namespace {

PopupRecorder *recorder = nullptr;

// The visible panel a pop-up belongs to, so that it opens over it.
QWidget *PopupParent()
{
    if (QWidget *active = QApplication::activeWindow(); active != nullptr)
        return active;
    for (auto &[handle, panel] : runtime.panels)
        if (panel->top == handle && panel->widget != nullptr && panel->widget->isVisible())
            return panel->widget;
    return nullptr;
}

// Holds where the keyboard focus is while a pop-up is open, and gives it
// back when the pop-up has closed: the window that was active is made so
// again and the control that had the focus takes it.  Under an X server
// with no window manager nobody else does, and the focus went nowhere
// after every message.  A control that went away or can no longer take
// the focus (hidden, dimmed) leaves it to its window.
class FocusReturn {
public:
    FocusReturn() : window_(QApplication::activeWindow()), widget_(QApplication::focusWidget()) {}
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;
    ~FocusReturn()
    {
        if (window_ == nullptr || !window_->isVisible())
            return;
        window_->activateWindow();
        if (widget_ != nullptr && widget_->window() == window_ && widget_->isVisible() &&
            widget_->isEnabled())
            widget_->setFocus(Qt::PopupFocusReason);
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> widget_;
};

}  // namespace

void InstallPopupRecorder(PopupRecorder *installed) { recorder = installed; }

namespace {

// A modal message box with `buttons`, or the recorder's answer while one is
// installed; returns the button pressed (QMessageBox::NoButton when the
// recorder answered No or took a plain message).
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const char *title, const char *message,
                                    QMessageBox::StandardButtons buttons)
{
    const QString titleText = QString::fromUtf8(title != nullptr ? title : "");
    const QString messageText = QString::fromUtf8(message != nullptr ? message : "");
    const bool question = buttons.testFlag(QMessageBox::Yes);
    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    FlushDisplay();
    ++runtime.busy;
    if (recorder != nullptr) {
        if (!question)
            recorder->MessageShown(titleText.toStdString(), messageText.toStdString());
        else if (recorder->AnswerConfirm(titleText.toStdString(), messageText.toStdString()))
            pressed = QMessageBox::Yes;
    } else {
        const FocusReturn focus;
        QMessageBox box(icon, titleText, messageText, buttons, PopupParent());
        if (question) {
            // Closing the box, Escape and a stray Enter all mean No.
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
        }
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        pressed = box.standardButton(box.clickedButton());
    }
    LeaveBusy();
    return pressed;
}

}  // namespace

int MessagePopup(const char *title, const char *message)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    ShowBox(QMessageBox::Information, title, message, QMessageBox::Ok);
    return 0;
}

int ConfirmPopup(const char *title, const char *message)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    return ShowBox(QMessageBox::Question, title, message, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes
               ? 1
               : 0;
}

namespace {

// Keeps a text field's text within `bytes` bytes of UTF-8.
class Utf8Limit : public QValidator {
public:
    Utf8Limit(qsizetype bytes, QObject *parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString &input, int &) const override
    {
        return input.toUtf8().size() <= bytes_ ? Acceptable : Invalid;
    }

private:
    qsizetype bytes_;
};

}  // namespace

int PromptPopup(const char *title, const char *message, char *text, size_t size)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (text == nullptr || size == 0)
        return UI_ERR_ARGUMENT;
    const QString titleText = QString::fromUtf8(title != nullptr ? title : "");
    const QString messageText = QString::fromUtf8(message != nullptr ? message : "");
    const qsizetype room = qsizetype(std::min<size_t>(size - 1, 1 << 20));
    // The proposed text cut to the room at a character's end.
    QString proposed = QString::fromUtf8(text, qsizetype(strnlen(text, size_t(room))));
    while (proposed.toUtf8().size() > room)
        proposed.chop(1);
    QString answer;
    bool accepted = false;
    FlushDisplay();
    ++runtime.busy;
    if (recorder != nullptr) {
        std::string given;
        accepted = recorder->AnswerPrompt(titleText.toStdString(), messageText.toStdString(),
                                          proposed.toStdString(), &given);
        answer = QString::fromStdString(given);
    } else {
        QInputDialog dialog(PopupParent());
        dialog.setWindowTitle(titleText);
        dialog.setLabelText(messageText);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(proposed);
        if (auto *field = dialog.findChild<QLineEdit *>())
            field->setValidator(new Utf8Limit(room, field));
        dialog.setWindowModality(Qt::ApplicationModal);
        accepted = dialog.exec() == QDialog::Accepted;
        answer = dialog.textValue();
    }
    --runtime.busy;
    if (!accepted)
        return 0;
    QByteArray bytes = answer.toUtf8();
    while (bytes.size() > room) {  // an answer longer than the field takes
        answer.chop(1);
        bytes = answer.toUtf8();
    }
    std::memcpy(text, bytes.constData(), size_t(bytes.size()));
    text[bytes.size()] = '\0';
    return 1;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char *pathName)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (pathName == nullptr)
        return UI_ERR_ARGUMENT;
    pathName[0] = '\0';
    auto text = [](const char *s) { return QString::fromUtf8(s != nullptr ? s : ""); };
    const QString directory = text(defaultDirectory), proposedFile = text(defaultFileSpec),
                  filter = text(fileTypeList), caption = text(title);
    QString chosen;
    bool answered = false;
    FlushDisplay();
    ++runtime.busy;
    if (recorder != nullptr) {
        FileDialogRequest dialog{directory.toStdString(), proposedFile.toStdString(), filter.toStdString(),
                                caption.toStdString(), buttonLabel, restrictDirectory,
                                restrictExtension, allowCancel, allowMakeDirectory};
        std::string answer;
        answered = recorder->AnswerFileDialog(dialog, &answer);
        chosen = QString::fromStdString(answer);
    } else {
        const FocusReturn focus;
        QFileDialog dialog(PopupParent(), caption, directory);
        // Qt's own dialog, whose texts follow the panels' language; a
        // desktop's dialog would follow the desktop's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const bool saving = buttonLabel == VAL_SAVE_BUTTON;
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, !allowMakeDirectory);
        QStringList filters;
        if (!filter.isEmpty())
            filters << filter;
        filters << QStringLiteral("*");
        dialog.setNameFilters(filters);
        if (!proposedFile.isEmpty() && !proposedFile.contains(QLatin1Char('*')))
            dialog.selectFile(proposedFile);
        if (restrictDirectory) {
            QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                             [&dialog, directory](const QString &) { dialog.setDirectory(directory); });
        }
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().first();
            answered = true;
            if (restrictExtension && !filter.isEmpty() && filter.startsWith(QLatin1String("*.")) &&
                !chosen.endsWith(filter.mid(1)))
                chosen += filter.mid(1);
        }
    }
    LeaveBusy();
    if (!answered)
        return allowCancel ? int(VAL_NO_FILE_SELECTED) : int(UI_ERR_ARGUMENT);
    if (chosen.isEmpty())
        return UI_ERR_ARGUMENT;
    const QByteArray bytes = QFile::encodeName(chosen);
    if (size_t(bytes.size()) >= size_t(MAX_PATHNAME_LEN))
        return UI_ERR_ARGUMENT;
    std::memcpy(pathName, bytes.constData(), size_t(bytes.size()) + 1);
    return QFileInfo::exists(chosen) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}
