// The test seam's view of what assistive technology learns of the controls
// and the actions it takes on them; see uitest.h.
#include "ui/uitest.h"

#include "ui/seam_hooks.h"
#include "ui/table.h"

#include <QAccessible>
#include <QLabel>
#include <QMetaEnum>
#include <QWidget>

// Reads the widget's own accessibleName property rather than asking its accessible interface as
// UiTestAccessible does, so it gives only what was set explicitly; the interface may fall back on
// the widget's text or its label. An unknown control gives "".
std::string UiTestAccessibleName(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    return w == nullptr ? std::string() : w->accessibleName().toStdString();
}

namespace {

// Takes null for a missing object and returns the defaults with exists false, so the callers pass
// on a failed lookup without a check of their own.
UiAccessibleView ViewOf(QAccessibleInterface *object)
{
    UiAccessibleView view;
    if (object == nullptr)
        return view;
    view.exists = true;
    view.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(object->role());
    view.name = object->text(QAccessible::Name).toStdString();
    if (QAccessibleTextInterface *text = object->textInterface())
        view.text = text->text(0, text->characterCount()).toStdString();
    else
        view.text = object->text(QAccessible::Value).toStdString();
    if (QAccessibleValueInterface *value = object->valueInterface()) {
        view.hasValue = true;
        view.value = value->currentValue().toDouble();
    }
    view.description = object->text(QAccessible::Description).toStdString();
    view.checked = object->state().checked;
    view.readOnly = object->state().readOnly;
    // Qt can name an enclosing group box as a label too, so only QLabel objects count. If several
    // label the control, the last one stays.
    for (const auto &[other, relation] : object->relations(QAccessible::Label))
        if (other->object() != nullptr && qobject_cast<QLabel *>(other->object()) != nullptr)
            view.labelledBy = other->text(QAccessible::Name).toStdString();
    return view;
}

}  // namespace

UiAccessibleView UiTestAccessible(int panel, int control)
{
    QWidget *w = control == 0 ? UiPanelWidget(panel) : UiWidgetOf(panel, control);
    return ViewOf(w == nullptr ? nullptr : QAccessible::queryAccessibleInterface(w));
}

UiAccessibleView UiTestAccessibleCell(int panel, int control, int row, int column)
{
    auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control));
    QAccessibleInterface *object = table == nullptr ? nullptr : QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface *cells = object == nullptr ? nullptr : object->tableInterface();
    if (cells == nullptr)
        return {};
    // A title is reached through a data cell, as the table interface hands out cells by row: row
    // -1 becomes row 0 here, and that cell is then asked for its column header. If there is no
    // such cell or header, the result has exists false.
    QAccessibleInterface *cell = cells->cellAt(std::max(row, 0), column);
    if (row < 0) {
        QAccessibleTableCellInterface *inTable = cell == nullptr ? nullptr : cell->tableCellInterface();
        const QList<QAccessibleInterface *> titles =
            inTable == nullptr ? QList<QAccessibleInterface *>() : inTable->columnHeaderCells();
        cell = titles.isEmpty() ? nullptr : titles.first();
    }
    return ViewOf(cell);
}

std::string UiTestAccessibleDescription(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    return w == nullptr ? std::string() : w->accessibleDescription().toStdString();
}

int UiTestAccessibleAction(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    QAccessibleInterface *object = w == nullptr ? nullptr : QAccessible::queryAccessibleInterface(w);
    QAccessibleActionInterface *actions = object == nullptr ? nullptr : object->actionInterface();
    // Unknown control, no action interface and an empty action list all end in -1. A 0 says only
    // that the action was asked for, since doAction reports nothing back.
    if (actions == nullptr || actions->actionNames().isEmpty())
        return -1;
    actions->doAction(actions->actionNames().first());
    return 0;
}

bool UiTestAtSpiGuarded() { return UiAtSpiGuardStanding(); }
