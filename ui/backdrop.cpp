// Displays that paint their own backdrop; see backdrop.h.
#include "ui/backdrop.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

// What lies behind `w`, as its ancestors paint it (each on its own, from
// the window down, none of their children), in the colour of its pixels if
// they are all one; an invalid colour otherwise.
QColor ColourBehind(QWidget *w)
{
    const qreal ratio = w->devicePixelRatioF();
    QImage behind((QSizeF(w->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (behind.isNull())
        return {};
    behind.setDevicePixelRatio(ratio);
    behind.fill(Qt::transparent);
    std::vector<QWidget *> ancestors;
    for (QWidget *a = w->parentWidget(); a != nullptr; a = a->isWindow() ? nullptr : a->parentWidget())
        ancestors.push_back(a);
    {
        QPainter painter(&behind);
        for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a) {
            const QPoint at = w->mapTo(*a, QPoint(0, 0));
            (*a)->render(&painter, QPoint(), QRegion(QRect(at, w->size())),
                         QWidget::DrawWindowBackground);
        }
    }
    const QRgb first = behind.pixel(0, 0);
    for (int y = 0; y < behind.height(); y++) {
        const QRgb *row = reinterpret_cast<const QRgb *>(behind.constScanLine(y));
        for (int x = 0; x < behind.width(); x++)
            if (row[x] != first)
                return {};
    }
    return qAlpha(first) == 255 ? QColor::fromRgb(first) : QColor();
}

// Watches one display: takes the colour after its first paint, fills its
// background with it before the display paints, and lets it go when
// anything that could change what lies behind it happens.
class Backdrop : public QObject {
public:
    explicit Backdrop(QLabel *display) : QObject(display), display_(display)
    {
        display->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (colour_.isValid()) {
                QPainter painter(display_);
                painter.fillRect(display_->rect(), colour_);
            } else if (!asked_) {
                // After this paint, outside it: taking the colour paints
                // the ancestors.
                asked_ = true;
                QTimer::singleShot(0, this, [this] { Take(); });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::Hide:
            LetGo();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Take()
    {
        if (!display_->isVisible())
            return LetGo();
        colour_ = ColourBehind(display_);
        display_->setAttribute(Qt::WA_OpaquePaintEvent, colour_.isValid());
    }

    void LetGo()
    {
        colour_ = QColor();
        asked_ = false;
        display_->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    QLabel *display_;
    QColor colour_;       // of what lies behind, while the display fills itself
    bool asked_ = false;  // the colour is to be taken after this paint
};

}  // namespace

void KeepOwnBackdrop(QLabel *display)
{
    if (display != nullptr && display->findChild<Backdrop *>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
        new Backdrop(display);
}
