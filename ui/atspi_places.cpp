// Positions, in the screen's own pixels: the AT-SPI guard's answers to the
// calls about where things are (see atspi_bus.h).
//
// The accessible interfaces give rectangles and take points in the toolkit's
// device-independent pixels; Qt 6.4's adaptor passes them on as they are,
// while an accessibility client counts in the screen's own pixels (X's), so
// under a scale factor every position and size comes out divided by it.
// Asked for a position in the window's coordinates, the adaptor moves a
// control's left and top edges by the window's position and leaves its right
// and bottom edges where they are, so the control grows by that much.  The
// adaptor sends its answer on the bus itself, out of the guard's reach: the
// guard answers these calls itself, from the same interfaces, in screen
// pixels.
#include "ui/atspi_bus.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace ui_atspi {
namespace {

// AT-SPI's coordinate types: from the screen's, the window's or the
// parent's top-left corner.
enum : uint { SCREEN_COORDS = 0, WINDOW_COORDS = 1, PARENT_COORDS = 2 };

// One screen's device-independent pixels against its own.  The toolkit
// scales from the screen's top-left corner, the same point in both.
struct ScreenScale {
    QPoint origin;
    qreal ratio = 1;

    QPoint ToScreen(QPoint p) const
    {
        return origin + QPoint(qRound((p.x() - origin.x()) * ratio),
                               qRound((p.y() - origin.y()) * ratio));
    }
    // The device-independent pixel a screen pixel lies in.
    QPoint FromScreen(QPoint p) const
    {
        return origin + QPoint(int(std::floor((p.x() - origin.x()) / ratio)),
                               int(std::floor((p.y() - origin.y()) / ratio)));
    }
    QRect ToScreen(const QRect &r) const
    {
        return {ToScreen(r.topLeft()), QSize(qRound(r.width() * ratio), qRound(r.height() * ratio))};
    }
};

// The window an object is shown in: its own, or else the nearest one of
// its ancestors' (a page tab, a list item know none of their own).
QWindow *WindowOf(QAccessibleInterface *object)
{
    for (; object != nullptr && object->isValid(); object = object->parent())
        if (QWindow *window = object->window())
            return window;
    return nullptr;
}

// The scale of the screen an object is shown on: its window's.
ScreenScale ScaleOf(QAccessibleInterface *object)
{
    QWindow *window = WindowOf(object);
    QScreen *screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return {screen->geometry().topLeft(),
            window != nullptr ? window->devicePixelRatio() : screen->devicePixelRatio()};
}

// Where the coordinates of `type` count from for `object`, in screen
// pixels; nothing for a type AT-SPI does not know.
std::optional<QPoint> OriginFor(QAccessibleInterface *object, uint type, const ScreenScale &scale)
{
    switch (type) {
    case SCREEN_COORDS:
        return QPoint(0, 0);
    case WINDOW_COORDS:
        if (QWindow *window = WindowOf(object))
            return scale.ToScreen(window->mapToGlobal(QPoint(0, 0)));
        return QPoint(0, 0);
    case PARENT_COORDS:
        if (QAccessibleInterface *parent = object->parent();
            parent != nullptr && parent->isValid() && parent->rect() != QRect())
            return scale.ToScreen(parent->rect().topLeft());
        return QPoint(0, 0);
    default:
        return std::nullopt;
    }
}

// A rectangle of the interfaces (device-independent, on the screen) in
// screen pixels, counted from `origin`.  A rectangle that is nowhere (a
// hidden control's, an unknown character's) stays nowhere.
QRect Placed(const QRect &rect, const ScreenScale &scale, QPoint origin)
{
    return rect == QRect() ? QRect() : scale.ToScreen(rect).translated(-origin);
}

// A point asked about, counted from `origin`, on the screen; a point that
// lies beyond what a coordinate holds is taken at the edge.
QPoint OnScreen(int x, int y, QPoint origin)
{
    const auto sum = [](qint64 a, qint64 b) { return int(std::clamp<qint64>(a + b, INT_MIN, INT_MAX)); };
    return {sum(x, origin.x()), sum(y, origin.y())};
}

// The calls answered in screen pixels, with their arguments; the
// coordinate type is the last argument of each but GetSize.
struct PlacementCall {
    const QString &interface;
    const char *member;
    const char *signature;
};
const PlacementCall PLACEMENT_CALLS[] = {
    {COMPONENT, "GetExtents", "u"},
    {COMPONENT, "GetPosition", "u"},
    {COMPONENT, "GetSize", ""},
    {COMPONENT, "Contains", "iiu"},
    {COMPONENT, "GetAccessibleAtPoint", "iiu"},
    {TEXT, "GetCharacterExtents", "iu"},
    {TEXT, "GetRangeExtents", "iiu"},
    {TEXT, "GetOffsetAtPoint", "iiu"},
};

}  // namespace

Answered AnswerPlacement(QAccessibleInterface *object, const QDBusMessage &message,
                         const QDBusConnection &connection)
{
    const QString member = message.member();
    const auto call = std::find_if(std::begin(PLACEMENT_CALLS), std::end(PLACEMENT_CALLS),
                                   [&](const PlacementCall &known) {
                                       return message.interface() == known.interface &&
                                              member == QLatin1String(known.member);
                                   });
    if (call == std::end(PLACEMENT_CALLS) || message.signature() != QLatin1String(call->signature))
        return std::nullopt;
    QAccessibleTextInterface *text = object->textInterface();
    if (message.interface() == TEXT && text == nullptr)
        return Refuse(message, connection, QDBusError::UnknownInterface,
                      QStringLiteral("no interface %1 here").arg(TEXT));
    const QList<QVariant> arguments = message.arguments();
    const uint type = arguments.isEmpty() ? SCREEN_COORDS : arguments.last().toUInt();
    const ScreenScale scale = ScaleOf(object);
    const std::optional<QPoint> origin = OriginFor(object, type, scale);
    if (!origin.has_value())
        return Refuse(message, connection, QDBusError::InvalidArgs,
                      QStringLiteral("no coordinate type %1").arg(type));
    const auto numbers = [](const QRect &rect) {
        return QVariantList{rect.x(), rect.y(), rect.width(), rect.height()};
    };
    // the point asked about, in device-independent pixels on the screen
    const auto point = [&] {
        return scale.FromScreen(OnScreen(arguments[0].toInt(), arguments[1].toInt(), *origin));
    };
    const QRect extents = Placed(object->rect(), scale, *origin);

    if (member == QLatin1String("GetExtents"))
        return Reply(message, connection, QVariant::fromValue(extents));  // one structure of four numbers
    if (member == QLatin1String("GetPosition"))
        return ReplyList(message, connection, {extents.x(), extents.y()});
    if (member == QLatin1String("GetSize"))
        return ReplyList(message, connection, {extents.width(), extents.height()});
    if (member == QLatin1String("Contains"))
        return Reply(message, connection, extents.contains(arguments[0].toInt(), arguments[1].toInt()));
    if (member == QLatin1String("GetAccessibleAtPoint")) {
        // the innermost object there, as the adaptor looks for it
        const QPoint at = point();
        QAccessibleInterface *found = nullptr;
        for (QAccessibleInterface *inner = object->childAt(at.x(), at.y()); inner != nullptr;
             inner = inner->childAt(at.x(), at.y()))
            found = inner;
        return Reply(message, connection, ReferenceTo(found, connection));
    }
    const int count = text->characterCount();
    if (member == QLatin1String("GetCharacterExtents")) {
        // a character that is not there is nowhere
        const int offset = arguments[0].toInt();
        const QRect character = offset >= 0 && offset < count ? text->characterRect(offset) : QRect();
        return ReplyList(message, connection, numbers(Placed(character, scale, *origin)));
    }
    if (member == QLatin1String("GetRangeExtents")) {
        // the characters from the start up to the end, which is not one
        // of them (-1: the end of the text)
        const int start = std::max(arguments[0].toInt(), 0);
        const int end = arguments[1].toInt() == -1 ? count : std::min(arguments[1].toInt(), count);
        QRect range;
        for (int offset = start; offset < end; ++offset)
            range |= text->characterRect(offset);
        return ReplyList(message, connection, numbers(Placed(range, scale, *origin)));
    }
    return Reply(message, connection, text->offsetAtPoint(point()));  // GetOffsetAtPoint
}

}  // namespace ui_atspi
