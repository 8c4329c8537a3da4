// Between the runtime (ui.cpp) and its test seam (uitest.cpp).
#pragma once

#include "ui/uitest.h"

class QWidget;

bool UiTestActive();
void UiTestRecordPopup(const std::string &title, const std::string &text);
// Fills *path and returns true when the test answered with a path; false
// for a cancel.
bool UiTestAnswerFileDialog(const UiTestFileDialog &dialog, std::string *path);

QWidget *UiWidgetOf(int panel, int control);
QWidget *UiPanelWidget(int panel);
bool UiTimerTick(int panel, int control);
void UiFlushDisplay();
