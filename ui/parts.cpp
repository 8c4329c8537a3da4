// The parts of a panel that are built when first needed: the window (when
// it is shown, or a control of it is read), the content of each tab page
// (once the first window has been painted, one part a turn of the event
// loop, or at once when a page is shown or one of its controls is read).
// What the program writes to a control whose part is not built is held and
// written again, in order, when it is; so the program, the test seam and
// assistive technology meet the same panels as if everything had been
// built at load.  Here too: the form loader with the panels' own widgets
// and the Chinese catalog, and the records a built part's controls take.
#include "ui/runtime.h"

#include "ui/accessible.h"
#include "ui/airframe_view.h"
#include "ui/backdrop.h"
#include "ui/catalog.h"
#include "ui/chart.h"
#include "ui/formplan.h"
#include "ui/reflow.h"
#include "ui/table.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLayout>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QUiLoader>

#include <algorithm>
#include <cstdio>

namespace ui_runtime {

namespace {

// ---- the form loader ---------------------------------------------------------

// A page's part is built in widgets that hold it (PART_HOLDER, PAGE_HOLDER)
// before its layout and widgets move on into the window.  The form loader
// makes the page of a tab control as a window of its own, whose layout
// takes the margins of a window, before it adds it to the tab control; and
// it gives the layout of a plain widget in no container no margins at all.
// So the one in the page's stead is made a window too, in a main window
// that holds it as a container does.

// Creates the panels' own widget classes for the form loader.  A window
// (a widget made without a parent) takes the face of the panels' language
// before its children are made, so that they are made in it: one pass of
// fonts, not one more over the whole window afterwards.
class PanelLoader : public QUiLoader {
public:
    bool chinese = false;

    QWidget *createWidget(const QString &className, QWidget *parent,
                          const QString &name) override
    {
        if (name == QLatin1String(PAGE_HOLDER))
            parent = nullptr;
        QWidget *w = nullptr;
        if (className == QLatin1String("OnOffSwitch"))
            w = new OnOffSwitch(parent);
        else if (className == QLatin1String("Led"))
            w = new Led(parent);
        else if (className == QLatin1String("TimerCtrl"))
            w = new TimerCtrl(parent);
        else if (className == QLatin1String("AirframeView"))
            w = new AirframeView(parent);
        else if (className == QLatin1String("StripChart"))
            w = new StripChart(parent);
        else if (className == QLatin1String("TextTable"))
            w = new TextTable(parent);
        else if (className == QLatin1String("QDoubleSpinBox"))
            w = new NumericBox(parent);
        else
            w = QUiLoader::createWidget(className, parent, name);
        if (w == nullptr)
            return nullptr;
        w->setObjectName(name);
        if (parent == nullptr && chinese) {
            QFont font = w->font();
            font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                              QApplication::font().family()});
            w->setFont(font);
        }
        return w;
    }
};

// The form loader, made once: it reads the plugin path when it is made.
// The one Qt ships brings Qt Quick and QML along (6 MiB and several
// milliseconds of start-up), and the panels use no plugin, so the loader is
// made with an empty library path.
PanelLoader &Loader()
{
    static PanelLoader *loader = [] {
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        auto *made = new PanelLoader;
        QCoreApplication::setLibraryPaths(libraryPaths);
        return made;
    }();
    return *loader;
}

// Translates the forms' texts from a resource file's catalog, read by
// ReadCatalog.  Qt's own reader of compiled catalogs follows the offsets
// stored in the file and reads wherever a damaged one points; this one
// looks the texts up in what ReadCatalog took out of the file.
class CatalogTranslator : public QTranslator {
public:
    explicit CatalogTranslator(std::shared_ptr<const Catalog> texts) : catalog(std::move(texts)) {}
    std::shared_ptr<const Catalog> catalog;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        const std::u16string *text =
            LookUpCatalog(*catalog, context != nullptr ? context : "",
                          sourceText != nullptr ? sourceText : "",
                          disambiguation != nullptr ? disambiguation : "");
        return text == nullptr ? QString() : QString::fromStdU16String(*text);
    }
    bool isEmpty() const override { return catalog->empty(); }
};


}  // namespace

// Builds the widgets of `form` with the catalog translating its texts;
// `parent` null makes a window.  Null when the form cannot be built.
QWidget *BuildForm(const std::string &form, const std::shared_ptr<const Catalog> &catalog,
                   const QString &language, QWidget *parent)
{
    std::unique_ptr<CatalogTranslator> translator;
    if (catalog != nullptr) {
        translator = std::make_unique<CatalogTranslator>(catalog);
        QCoreApplication::installTranslator(translator.get());
    }
    QByteArray bytes = QByteArray::fromRawData(form.data(), qsizetype(form.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PanelLoader &loader = Loader();
    loader.chinese = language == QLatin1String("zh_CN");
    QWidget *built = loader.load(&buffer, parent);
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    return built;
}

// The values of a ring's items, from the form: the `values` property (a
// text such as "1,2"), an item without one having its place plus one.
std::vector<int> RingValues(const QString &values, int count)
{
    const QStringList given = values.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<int> ringValues;
    for (int i = 0; i < count; ++i)
        ringValues.push_back(i < given.size() ? given[i].trimmed().toInt() : i + 1);
    return ringValues;
}

namespace {

// ---- the records of a built part's controls ---------------------------------

// Reads the control's starting value and limits from its widget.
void TakeInitialState(Control *c, const QString &language)
{
    QWidget *w = c->widget;
    c->visible = !w->isHidden();
    c->dimmed = !w->isEnabled();
    if (c->kind == KIND_INT_DISPLAY || c->kind == KIND_REAL_DISPLAY || c->kind == KIND_TEXT_DISPLAY) {
        // A display of fixed size takes new text without laying the whole
        // window out again, which would cost far more than the text itself.
        // Its height fits Latin and Han text alike, whichever it starts with.
        auto *display = static_cast<QLabel *>(w);
        w->ensurePolished();
        QSize size = w->sizeHint();
        const QString initial = display->text();
        display->setText(QStringLiteral("Ág国"));
        size.setHeight(std::max(size.height(), w->sizeHint().height()));
        display->setText(initial);
        w->setFixedSize(size.expandedTo(w->minimumSize()));
        KeepOwnBackdrop(display);  // its text repaints it alone
    }
    switch (c->kind) {
    case KIND_SWITCH:
    case KIND_SELECTION:
    case KIND_CHECKBOX:
        c->intValue = static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
        break;
    case KIND_NUMERIC: {
        auto *spin = static_cast<QDoubleSpinBox *>(w);
        spin->setKeyboardTracking(false);  // one change per finished entry
        if (auto *numeric = qobject_cast<NumericBox *>(spin))
            numeric->keepFinerThanShown();
        c->minimum = spin->minimum();
        c->maximum = spin->maximum();
        c->numericValue = float(spin->value());
        break;
    }
    case KIND_INT_DISPLAY:
        c->intValue = static_cast<QLabel *>(w)->text().toInt();
        break;
    case KIND_REAL_DISPLAY:
        c->decimals = std::clamp(w->property("decimals").toInt(), 0, 12);
        c->realValue = static_cast<QLabel *>(w)->text().toDouble();
        break;
    case KIND_TEXT_DISPLAY:
        c->text = static_cast<QLabel *>(w)->text();
        break;
    case KIND_RING: {
        auto *ring = static_cast<QComboBox *>(w);
        ring->setFocusPolicy(Qt::StrongFocus);  // a passing wheel takes no focus
        c->ringValues = RingValues(w->property("values").toString(), ring->count());
        // "zh_CN:1,en:2": the value the ring starts on in each language
        const QStringList starts = w->property("initialValueByLanguage")
                                       .toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &start : starts) {
            const QStringList pair = start.split(QLatin1Char(':'));
            if (pair.size() == 2 && pair[0].trimmed() == language) {
                const int value = pair[1].trimmed().toInt();
                for (size_t i = 0; i < c->ringValues.size(); ++i)
                    if (c->ringValues[i] == value)
                        ring->setCurrentIndex(int(i));
            }
        }
        const int index = ring->currentIndex();
        c->intValue = index >= 0 && index < int(c->ringValues.size()) ? c->ringValues[index] : 0;
        break;
    }
    case KIND_TIMER: {
        auto *timer = static_cast<TimerCtrl *>(w);
        timer->timer()->setInterval(std::max(1, w->property("interval").toInt()));
        c->timerEnabled = w->property("timerEnabled").toBool();
        break;
    }
    default:
        break;
    }
    if (c->label != nullptr)
        c->labelText = c->label->text();
}

// Every control record of the panel set of `top` (the top-level panel and
// its pages) in part `part`, in control-table order.
std::vector<Control *> ControlsOfPart(Panel *top, int part)
{
    std::vector<Control *> controls;
    for (auto &[handle, panel] : runtime.panels)
        if (panel->top == top->handle)
            for (auto &[id, control] : panel->controls)
                if (control->part == part)
                    controls.push_back(control.get());
    std::sort(controls.begin(), controls.end(),
              [](const Control *a, const Control *b) { return EntryOf(a->id) < EntryOf(b->id); });
    return controls;
}

// Indexes the widgets under `host` (and `host`) by objectName.
void IndexWidgets(Panel *top, QWidget *host)
{
    QList<QWidget *> widgets = host->findChildren<QWidget *>();
    widgets.prepend(host);
    for (QWidget *w : widgets)
        if (const QString name = w->objectName(); !name.isEmpty())
            top->widgetsByName.emplace(name, w);  // the first of a name, as a lookup by name finds it
}

QWidget *WidgetNamed(Panel *top, const QString &name)
{
    const auto at = top->widgetsByName.find(name);
    return at == top->widgetsByName.end() ? nullptr : at->second.data();
}

// The list a ring drops down is a window of its own, which takes no face
// from the ring; in Chinese it is given the ring's, the panels' face.
void GiveListsTheirFace(const Panel *top, QWidget *host)
{
    if (top->language != QLatin1String("zh_CN"))
        return;
    for (QComboBox *ring : host->findChildren<QComboBox *>()) {
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(ring, &change);
    }
}

// Gives the controls of part `part` their widgets and starting states, and
// connects their events.  A control whose widget the form loader did not
// make (or made of another kind) is dropped: the program then finds none.
void MakeControls(Panel *top, int part)
{
    std::vector<Control *> made;
    for (Control *control : ControlsOfPart(top, part)) {
        QWidget *w = WidgetNamed(top, QString::fromLatin1(ControlName(control->id)));
        if (w == nullptr || KindOf(w) != control->kind) {
            RemoveControl(FindPanel(control->owner), control->id);
            continue;
        }
        control->widget = w;
        runtime.controlByWidget[w] = {control->owner, control->id};
        const QString labelName = w->property("labelWidget").toString();
        if (!labelName.isEmpty())
            control->label = qobject_cast<QLabel *>(WidgetNamed(top, labelName));
        if (control->label != nullptr)
            control->label->setBuddy(w);  // assistive technology reads it as the control's label
        TakeInitialState(control, top->language);
        made.push_back(control);
    }
    for (Control *control : made) {
        ConnectEvents(control);
        if (control->kind == KIND_SELECTION)
            UpdateGroupTabStop(control);
        else if (control->kind == KIND_NUMERIC)
            DescribeRange(control);
    }
}

// The window of `top` is built: its pages take their widgets, the window its
// scroll areas, and the pages whose content comes later their watch.
void FinishWindow(Panel *top)
{
    std::vector<QString> laterPages;
    for (const PanelPart &part : top->parts)
        if (!part.page.isEmpty() && part.laidOut)
            laterPages.push_back(part.page);
    PrepareWindow(top->widget, laterPages);
    top->widgetsByName.clear();
    IndexWidgets(top, top->widget);
    for (auto &[handle, panel] : runtime.panels)
        if (panel->top == top->handle && panel->handle != top->handle)
            if (auto *tabs = qobject_cast<QTabWidget *>(
                    WidgetNamed(top, QString::fromLatin1(ControlName(panel->tabControl)))))
                panel->widget = tabs->widget(panel->pageIndex);
    for (const PanelPart &part : top->parts)
        if (!part.built && !part.page.isEmpty())
            if (QWidget *page = WidgetNamed(top, part.page))
                WatchPageShown(page);
    top->widget->installEventFilter(runtime.eventFilter);
    AdoptAccessibleInterfaces(top->widget);
}

// ---- building a part --------------------------------------------------------

// The part could not be built: its controls are gone, and what was held
// for them with them.  One line on standard error says which.
void DropPart(Panel *top, size_t index)
{
    PanelPart &part = top->parts[index];
    std::fprintf(stderr, "rotordesk: a part of panel %d (%s) cannot be built\n", top->resource,
                 part.page.isEmpty() ? "its window" : part.page.toLocal8Bit().constData());
    for (Control *control : ControlsOfPart(top, int(index)))
        RemoveControl(FindPanel(control->owner), control->id);
    part.held.clear();
}

// The window of `top` is built: it becomes the panel's.
void SetUpWindow(Panel *top, QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    top->widget = window;
    GiveListsTheirFace(top, window);
    FinishWindow(top);
}

// Builds the window of `top`, which was planned as a part.
bool BuildWindow(Panel *top, PanelPart &part)
{
    QWidget *window = BuildForm(part.form, top->catalog, top->language, nullptr);
    std::string().swap(part.form);
    if (window == nullptr)
        return false;
    SetUpWindow(top, window);
    return true;
}

// Builds a page's content of `top` into its place in the window.
bool BuildPage(Panel *top, PanelPart &part)
{
    QWidget *page = WidgetNamed(top, part.page);
    QWidget *into = page;  // where the part's layout goes
    if (page != nullptr && part.laidOut)
        into = WidgetNamed(top, part.page + QLatin1String("_content"));
    QWidget *holder = into == nullptr ? nullptr : BuildForm(part.form, top->catalog, top->language, nullptr);
    std::string().swap(part.form);
    QWidget *source = holder == nullptr ? nullptr
                                        : holder->findChild<QWidget *>(QLatin1String(PAGE_HOLDER),
                                                                       Qt::FindDirectChildrenOnly);
    if (source == nullptr) {
        delete holder;
        return false;
    }
    const bool visible = into->isVisible();
    // The part's widgets in the order of Tab stops they were made in.
    QWidgetList built;
    for (QWidget *w = source->nextInFocusChain(); w != source && source->isAncestorOf(w);
         w = w->nextInFocusChain())
        built.push_back(w);
    if (QLayout *layout = source->layout())
        into->setLayout(layout);  // takes the layout and its widgets from the holder
    for (QWidget *left : source->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        left->setParent(page);    // widgets the layout does not hold stay on the page
    delete holder;
    ReflowFormLayouts(top->widget);  // the page's own layouts that the form reflows
    if (visible) {
        // A page built as it is being shown: its widgets show now, laid out
        // before the page is painted, rather than one turn of the event loop
        // later as a layout shows the widgets it is given.
        for (QWidget *w : built)
            QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
        if (into->layout() != nullptr)
            into->layout()->activate();
    }
    GiveListsTheirFace(top, into);
    TakeTabOrderPlace(into, built);
    IndexWidgets(top, into);
    AdoptAccessibleInterfaces(into);
    return true;
}

}  // namespace

void TakeWindow(Panel *top, QWidget *window)
{
    SetUpWindow(top, window);
    MakeControls(top, -1);
}

bool BuildPart(Panel *top, size_t index)
{
    PanelPart &part = top->parts[index];
    part.built = true;
    if (!(part.page.isEmpty() ? BuildWindow(top, part) : BuildPage(top, part))) {
        DropPart(top, index);
        return false;
    }
    MakeControls(top, int(index));
    std::vector<std::function<void()>> held;
    held.swap(part.held);
    for (const auto &write : held)
        write();
    // What was written before the part was built is on its widgets at once.
    if (!held.empty())
        FlushDisplay();
    return true;
}

namespace {

// ---- building parts when they are needed -----------------------------------

// More writes than this held for one part build it instead: a program
// streaming to a page that nobody built must not fill the memory.
enum { HELD_WRITES_LIMIT = 4096 };

Panel *TopOf(const Control *c)
{
    Panel *owner = FindPanel(c->owner);
    return owner == nullptr ? nullptr : FindPanel(owner->top);
}

bool WindowIsPart(const Panel *top) { return !top->parts.empty() && top->parts[0].page.isEmpty(); }

// Builds part `index` of `top`, the window's content first.
bool Build(Panel *top, size_t index)
{
    if (index != 0 && WindowIsPart(top) && !top->parts[0].built && !BuildPart(top, 0))
        return false;
    if (top->parts[index].built)
        return true;
    const bool ok = BuildPart(top, index);
    if (index == 0 && WindowIsPart(top))
        for (size_t i = 1; i < top->parts.size(); ++i)
            if (top->parts[i].shownAtLoad && !top->parts[i].built)
                BuildPart(top, i);
    return ok;
}

// Builds a page's content as the page is being shown: a tab chosen, the
// sensor check's tab control shown.
class PageWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        for (auto &[handle, panel] : runtime.panels) {
            if (panel->top != handle)
                continue;
            for (size_t i = 0; i < panel->parts.size(); ++i) {
                const PanelPart &part = panel->parts[i];
                if (!part.built && !part.page.isEmpty() && object->objectName() == part.page &&
                    panel->widget != nullptr && panel->widget->isAncestorOf(static_cast<QWidget *>(object))) {
                    object->removeEventFilter(this);
                    Build(panel.get(), i);
                    return false;
                }
            }
        }
        return false;
    }
};

PageWatch *pageWatch = nullptr;

// One turn of the event loop: the next unbuilt part of any panel.
void BuildNextPart()
{
    runtime.partsScheduled = false;
    for (auto &[handle, panel] : runtime.panels) {
        if (panel->top != handle)
            continue;
        for (size_t i = 0; i < panel->parts.size(); ++i)
            if (!panel->parts[i].built) {
                Build(panel.get(), i);
                runtime.partsScheduled = true;
                QTimer::singleShot(0, BuildNextPart);
                return;
            }
    }
    runtime.partsPending = false;
}

}  // namespace

bool Unbuilt(const Control *c) { return c->holder != nullptr && !c->holder->built; }

bool WindowUnbuilt(const Panel *top) { return top != nullptr && WindowIsPart(top) && !top->parts[0].built; }

bool BuildPartsOf(Control *c)
{
    const int owner = c->owner, id = c->id;
    Panel *top = TopOf(c);
    if (top == nullptr || c->part < 0 || size_t(c->part) >= top->parts.size())
        return false;
    Build(top, size_t(c->part));
    return Live(owner, id) != nullptr;
}

bool BuildAllParts(Panel *top)
{
    bool ok = true;
    for (size_t i = 0; top != nullptr && i < top->parts.size(); ++i)
        if (!top->parts[i].built)
            ok = Build(top, i) && ok;
    return ok;
}

bool BuildShownParts(Panel *top)
{
    if (top == nullptr || !WindowIsPart(top)) {
        bool ok = true;
        for (size_t i = 0; top != nullptr && i < top->parts.size(); ++i)
            if (top->parts[i].shownAtLoad && !top->parts[i].built)
                ok = Build(top, i) && ok;
        return ok;
    }
    return Build(top, 0);
}

void HoldWrite(Control *c, std::function<void()> write)
{
    Panel *top = TopOf(c);
    PanelPart &part = top->parts[size_t(c->part)];
    part.held.push_back(std::move(write));
    if (part.held.size() > HELD_WRITES_LIMIT)
        Build(top, size_t(c->part));
}

void WatchPageShown(QWidget *page)
{
    if (pageWatch == nullptr)
        pageWatch = new PageWatch(runtime.application);
    page->installEventFilter(pageWatch);
}

void WindowPainted()
{
    if (runtime.partsScheduled || !runtime.partsPending)
        return;
    runtime.partsScheduled = true;
    QTimer::singleShot(0, BuildNextPart);
}

}  // namespace ui_runtime
