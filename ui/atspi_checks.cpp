// The checks of the AT-SPI guard: each method of the adaptor that the
// guard hands on, with what it checks first in the object the call is
// about (see atspi_bus.h, atspi_guard.h).
#include "ui/atspi_bus.h"

#include "ui/accessible.h"

#include <QAccessible>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ui_atspi {

// One range of text as GetBoundedRanges gives it: start, end, the text
// and an attribute value.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant value;
};

QDBusArgument &operator<<(QDBusArgument &argument, const TextRange &range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TextRange &range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.value;
    argument.endStructure();
    return argument;
}

}  // namespace ui_atspi

Q_DECLARE_METATYPE(ui_atspi::TextRange)

namespace ui_atspi {

int ActionCount(QAccessibleInterface *object)
{
    QStringList names;
    if (QAccessibleActionInterface *actions = object->actionInterface())
        names = actions->actionNames();
    if (object->valueInterface() != nullptr) {
        for (const QString &step : {QAccessibleActionInterface::increaseAction(),
                                    QAccessibleActionInterface::decreaseAction()})
            if (!names.contains(step))
                names << step;
    }
    return int(names.size());
}

namespace {

QWidget *WidgetOf(QAccessibleInterface *object)
{
    QObject *o = object->object();
    return o != nullptr && o->isWidgetType() ? static_cast<QWidget *>(o) : nullptr;
}

// Whether the operator could change the object now, as with a click; an
// object that is no widget of its own (a list item) goes by the toolkit.
bool TakesInput(QAccessibleInterface *object)
{
    QWidget *w = WidgetOf(object);
    return w == nullptr || ui_runtime::TakesOperatorInput(w);
}

// ---- the judges: one call to one object, checked before the adaptor ----------

Answered HandOn(const Call &) { return std::nullopt; }

Answered Placement(const Call &call)
{
    return AnswerPlacement(call.object, call.message, call.connection);
}

// A child that is not there is the null reference (a client asks for one
// when a child went away between its two questions).
Answered ChildAtIndex(const Call &call)
{
    const int index = call.Int(0);
    if (index >= 0 && index < call.object->childCount())
        return std::nullopt;
    return call.Answer(ReferenceTo(nullptr, call.connection));
}

Answered ActionIndex(const Call &call)
{
    const int index = call.Int(0);
    if (index < 0 || index >= ActionCount(call.object))
        return call.Refused(QStringLiteral("no action %1").arg(index));
    return std::nullopt;
}

// An action does what a click does, or nothing where a click cannot reach.
Answered DoAction(const Call &call)
{
    if (Answered refused = ActionIndex(call))
        return refused;
    if (!TakesInput(call.object))
        return call.Answer(false);
    return std::nullopt;
}

// ---- text: offsets run from 0 to the character count, which is the end ------

enum : uint { LAST_BOUNDARY_TYPE = 6, LAST_CLIP_TYPE = 3, LAST_COORD_TYPE = 2 };

int CharacterCount(const Call &call)
{
    if (QAccessibleTextInterface *text = call.object->textInterface())
        return text->characterCount();
    return int(call.object->text(QAccessible::Value).size());
}

bool InText(int offset, int count) { return offset >= 0 && offset <= count; }

// The range from `start` up to `end`, which -1 puts at the end of the text.
bool RangeInText(int start, int end, int count)
{
    return InText(start, count) && (end == -1 || (end >= start && end <= count));
}

Answered RangeAt(const Call &call, int first)
{
    const int start = call.Int(first), end = call.Int(first + 1);
    if (!RangeInText(start, end, CharacterCount(call)))
        return call.Refused(QStringLiteral("no range %1 to %2 in %3 characters")
                                .arg(start).arg(end).arg(CharacterCount(call)));
    return std::nullopt;
}

Answered TextRangeJudge(const Call &call) { return RangeAt(call, 0); }

Answered TextOffset(const Call &call)
{
    if (!InText(call.Int(0), CharacterCount(call)))
        return call.Refused(QStringLiteral("no offset %1").arg(call.Int(0)));
    return std::nullopt;
}

Answered TextBoundary(const Call &call)
{
    if (call.UInt(1) > LAST_BOUNDARY_TYPE)
        return call.Refused(QStringLiteral("no boundary type %1").arg(call.UInt(1)));
    return TextOffset(call);
}

Answered CharacterAt(const Call &call)
{
    const int offset = call.Int(0);
    if (offset < 0 || offset >= CharacterCount(call))
        return call.Refused(QStringLiteral("no character at %1").arg(offset));
    return std::nullopt;
}

Answered SelectionNumber(const Call &call)
{
    QAccessibleTextInterface *text = call.object->textInterface();
    const int number = call.Int(0);
    if (text == nullptr || number < 0 || number >= text->selectionCount())
        return call.Refused(QStringLiteral("no selection %1").arg(number));
    return std::nullopt;
}

Answered SetSelection(const Call &call)
{
    if (Answered refused = SelectionNumber(call))
        return refused;
    return RangeAt(call, 1);
}

// Ranges within a box: none is reported (the adaptor cannot send its own
// answer, an empty list, and leaves the call unanswered).
Answered BoundedRanges(const Call &call)
{
    if (call.UInt(4) > LAST_COORD_TYPE || call.UInt(5) > LAST_CLIP_TYPE || call.UInt(6) > LAST_CLIP_TYPE)
        return call.Refused(QStringLiteral("no coordinate or clip type %1, %2, %3")
                                .arg(call.UInt(4)).arg(call.UInt(5)).arg(call.UInt(6)));
    return call.Answer(QVariant::fromValue(QList<TextRange>()));
}

// ---- edits: as the operator's typing, where the operator could type ---------

Answered Editable(const Call &call)
{
    if (!TakesInput(call.object))
        return call.Refused(QStringLiteral("the control takes no input now"));
    return std::nullopt;
}

Answered EditRange(const Call &call)
{
    if (Answered refused = RangeAt(call, 0))
        return refused;
    return Editable(call);
}

Answered InsertText(const Call &call)
{
    const int length = call.Int(2);
    if (length < 0 || length > call.arguments[1].toString().size())
        return call.Refused(QStringLiteral("no length %1 of the text given").arg(length));
    if (Answered refused = TextOffset(call))
        return refused;
    return Editable(call);
}

Answered PasteText(const Call &call)
{
    if (Answered refused = TextOffset(call))
        return refused;
    return Editable(call);
}

}  // namespace

// ---- values: a number within the object's limits, set by the guard ----------

bool SetValue(const Call &call, const QVariant &value)
{
    QAccessibleValueInterface *values = call.object->valueInterface();
    if (values == nullptr)
        return Refuse(call.message, call.connection, QDBusError::UnknownInterface,
                      QStringLiteral("no interface %1 here").arg(VALUE));
    if (value.metaType().id() != QMetaType::Double)
        return call.Refused(QStringLiteral("a value is a double"));
    const double number = value.toDouble();
    const double low = values->minimumValue().toDouble(), high = values->maximumValue().toDouble();
    if (!std::isfinite(number) || number < low || number > high)
        return call.Refused(QStringLiteral("%1 is outside %2 to %3").arg(number).arg(low).arg(high));
    if (!TakesInput(call.object))
        return call.Refused(QStringLiteral("the control takes no input now"));
    values->setCurrentValue(number);
    return call.Answer(QList<QVariant>());
}

namespace {

Answered SetCurrentValue(const Call &call) { return SetValue(call, call.arguments[0]); }

// ---- tables: rows and columns counted from 0, cells inside the table ---------

QAccessibleTableInterface *TableOf(const Call &call) { return call.object->tableInterface(); }

bool RowThere(QAccessibleTableInterface *table, int row) { return row >= 0 && row < table->rowCount(); }
bool ColumnThere(QAccessibleTableInterface *table, int column)
{
    return column >= 0 && column < table->columnCount();
}
bool CellThere(QAccessibleTableInterface *table, int row, int column)
{
    if (!RowThere(table, row) || !ColumnThere(table, column))
        return false;
    QAccessibleInterface *cell = table->cellAt(row, column);
    return cell != nullptr && cell->tableCellInterface() != nullptr;
}

Answered Cell(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    if (table == nullptr || !CellThere(table, call.Int(0), call.Int(1)))
        return call.Refused(QStringLiteral("no cell (%1, %2)").arg(call.Int(0)).arg(call.Int(1)));
    return std::nullopt;
}

// A cell outside the table spans nothing.
Answered CellExtent(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    if (table == nullptr || !CellThere(table, call.Int(0), call.Int(1)))
        return call.Answer(0);
    return std::nullopt;
}

Answered Row(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    if (table == nullptr || !RowThere(table, call.Int(0)))
        return call.Refused(QStringLiteral("no row %1").arg(call.Int(0)));
    return std::nullopt;
}

Answered Column(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    if (table == nullptr || !ColumnThere(table, call.Int(0)))
        return call.Refused(QStringLiteral("no column %1").arg(call.Int(0)));
    return std::nullopt;
}

Answered RowHeader(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    if (table == nullptr || !CellThere(table, call.Int(0), 0))
        return call.Refused(QStringLiteral("no row %1").arg(call.Int(0)));
    return std::nullopt;
}

// The row or column of the table's child `index`: -1 for none.
Answered PlaceOfChild(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    const int index = call.Int(0);
    if (table == nullptr || table->columnCount() <= 0 || index < 0 ||
        index >= call.object->childCount())
        return call.Answer(-1);
    QAccessibleInterface *child = call.object->child(index);
    if (child == nullptr ||
        (child->tableCellInterface() == nullptr && child->role() != QAccessible::ColumnHeader &&
         child->role() != QAccessible::RowHeader))
        return call.Answer(-1);
    return std::nullopt;
}

// Row, column, their extents and selection of the cell at `index` counted
// row by row; "no such cell" for one outside the table.
Answered ExtentsAtIndex(const Call &call)
{
    QAccessibleTableInterface *table = TableOf(call);
    const qint64 index = call.Int(0);
    const int columns = table != nullptr ? table->columnCount() : 0;
    if (table == nullptr || columns <= 0 || index < 0 ||
        index >= qint64(table->rowCount()) * columns ||
        !CellThere(table, int(index / columns), int(index % columns)))
        return call.Answer(QList<QVariant>{false, -1, -1, 0, 0, false});
    return std::nullopt;
}

// Every method the guard hands on, with its judge; a method of the adaptor
// not listed here is refused (the guard hands on only what it has checked).
const Rule RULES[] = {
    {ACCESSIBLE, "GetInterfaces", HandOn, ""},  // what every client asks first
    {ACCESSIBLE, "GetChildAtIndex", ChildAtIndex},
    {ACCESSIBLE, "GetChildren", HandOn},
    {ACCESSIBLE, "GetIndexInParent", HandOn},
    {ACCESSIBLE, "GetRelationSet", HandOn},
    {ACCESSIBLE, "GetRole", HandOn},
    {ACCESSIBLE, "GetRoleName", HandOn},
    {ACCESSIBLE, "GetLocalizedRoleName", HandOn},
    {ACCESSIBLE, "GetState", HandOn},
    {ACCESSIBLE, "GetAttributes", HandOn},
    {ACCESSIBLE, "GetApplication", HandOn},
    {APPLICATION, "GetLocale", HandOn},
    {COMPONENT, "Contains", Placement},
    {COMPONENT, "GetAccessibleAtPoint", Placement},
    {COMPONENT, "GetExtents", Placement},
    {COMPONENT, "GetPosition", Placement},
    {COMPONENT, "GetSize", Placement},
    {COMPONENT, "GetLayer", HandOn},
    {COMPONENT, "GetMDIZOrder", HandOn},
    {COMPONENT, "GrabFocus", HandOn},
    {COMPONENT, "GetAlpha", HandOn},
    {COMPONENT, "SetExtents", HandOn},   // refused by the adaptor: windows stay put
    {COMPONENT, "SetPosition", HandOn},
    {COMPONENT, "SetSize", HandOn},
    {ACTION, "GetDescription", ActionIndex},
    {ACTION, "GetName", ActionIndex},
    {ACTION, "GetKeyBinding", ActionIndex},
    {ACTION, "GetActions", HandOn},
    {ACTION, "DoAction", DoAction},
    {TEXT, "GetText", TextRangeJudge},
    {TEXT, "SetCaretOffset", TextOffset},
    {TEXT, "GetTextBeforeOffset", TextBoundary},
    {TEXT, "GetTextAtOffset", TextBoundary},
    {TEXT, "GetTextAfterOffset", TextBoundary},
    {TEXT, "GetCharacterAtOffset", CharacterAt},
    {TEXT, "GetAttributeValue", TextOffset},
    {TEXT, "GetAttributes", TextOffset},
    {TEXT, "GetAttributeRun", TextOffset},
    {TEXT, "GetDefaultAttributes", HandOn},
    {TEXT, "GetDefaultAttributeSet", HandOn},
    {TEXT, "GetCharacterExtents", Placement},
    {TEXT, "GetOffsetAtPoint", Placement},
    {TEXT, "GetRangeExtents", Placement},
    {TEXT, "GetNSelections", HandOn},
    {TEXT, "GetSelection", SelectionNumber},
    {TEXT, "AddSelection", TextRangeJudge},
    {TEXT, "RemoveSelection", SelectionNumber},
    {TEXT, "SetSelection", SetSelection},
    {TEXT, "GetBoundedRanges", BoundedRanges},
    {EDITABLE_TEXT, "SetTextContents", Editable},
    {EDITABLE_TEXT, "InsertText", InsertText},
    {EDITABLE_TEXT, "CopyText", TextRangeJudge},
    {EDITABLE_TEXT, "CutText", EditRange},
    {EDITABLE_TEXT, "DeleteText", EditRange},
    {EDITABLE_TEXT, "PasteText", PasteText},
    {VALUE, "SetCurrentValue", SetCurrentValue},
    {TABLE, "GetAccessibleAt", Cell},
    {TABLE, "GetIndexAt", Cell},
    {TABLE, "GetRowAtIndex", PlaceOfChild},
    {TABLE, "GetColumnAtIndex", PlaceOfChild},
    {TABLE, "GetRowDescription", Row},
    {TABLE, "GetColumnDescription", Column},
    {TABLE, "GetRowExtentAt", CellExtent},
    {TABLE, "GetColumnExtentAt", CellExtent},
    {TABLE, "GetRowHeader", RowHeader},
    {TABLE, "GetColumnHeader", Column},
    {TABLE, "GetSelectedRows", HandOn},
    {TABLE, "GetSelectedColumns", HandOn},
    {TABLE, "IsRowSelected", Row},
    {TABLE, "IsColumnSelected", Column},
    {TABLE, "IsSelected", Cell},
    {TABLE, "AddRowSelection", Row},
    {TABLE, "AddColumnSelection", Column},
    {TABLE, "RemoveRowSelection", Row},
    {TABLE, "RemoveColumnSelection", Column},
    {TABLE, "GetRowColumnExtentsAtIndex", ExtentsAtIndex},
};

}  // namespace

const Rule *RuleFor(const QString &interface, const QString &member)
{
    const auto rule = std::find_if(std::begin(RULES), std::end(RULES), [&](const Rule &r) {
        return r.interface == interface && member == QLatin1String(r.member);
    });
    return rule == std::end(RULES) ? nullptr : rule;
}

void RegisterAtSpiTypes()
{
    qDBusRegisterMetaType<ObjectReference>();
    qDBusRegisterMetaType<TextRange>();
    qDBusRegisterMetaType<QList<TextRange>>();
}

}  // namespace ui_atspi
