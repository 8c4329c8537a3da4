// The runtime's panels, controls, events and pop-ups over Qt Widgets.
//
// Each control keeps its value in its own record (the model); the program
// reads and writes the model, and the screen is brought up to date from it
// at the display's pace.  Widget signals that only user interaction emits
// (clicked, activated, a spin box's valueChanged outside program writes)
// turn into events.  One callback runs at a time: an event that arrives
// while a callback or a pop-up opened by it is running is dropped.
#include "ui/ui.h"

#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/uitest_internal.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QUiLoader>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

enum ControlKind {
    KIND_BUTTON,
    KIND_SWITCH,
    KIND_SELECTION,
    KIND_CHECKBOX,
    KIND_NUMERIC,
    KIND_INT_DISPLAY,
    KIND_REAL_DISPLAY,
    KIND_TEXT_DISPLAY,
    KIND_LED,
    KIND_RING,
    KIND_TAB,
    KIND_TIMER,
    KIND_AIRFRAME,
};

// One control of a loaded panel: its widget and the value it holds.
struct Control {
    int id = 0;
    ControlKind kind = KIND_BUTTON;
    int owner = 0;                 // handle of the panel or page it lies on
    QPointer<QWidget> widget;
    QPointer<QLabel> label;        // optional label (`labelWidget`)
    CtrlCallbackPtr callback = nullptr;

    int intValue = 0;              // switch, box, selection, LED, int display, ring
    float numericValue = 0;        // numeric, single precision
    double realValue = 0;          // real display
    QString text;                  // text display
    int decimals = 0;              // real display
    double minimum = 0, maximum = 0;  // numeric
    std::vector<int> ringValues;   // value of each ring item
    bool visible = true;
    bool dimmed = false;
    bool timerEnabled = false;
    QString labelText;
    bool dirty = false;            // the screen lags behind the value
};

// A loaded top-level panel or one page of its tab controls.
struct Panel {
    int handle = 0;
    int top = 0;                   // handle of the top-level panel; itself for one
    QPointer<QWidget> widget;
    std::map<int, std::unique_ptr<Control>> controls;  // by control id
    std::map<int, std::vector<int>> pages;  // tab control id -> page handles
    bool closeQuits = false;
};

struct Runtime {
    QApplication *application = nullptr;
    int argc = 0;
    const CallbackEntry *callbacks = nullptr;
    int callbackCount = 0;
    std::map<int, std::unique_ptr<Panel>> panels;
    int nextHandle = 1;
    int busy = 0;                  // callbacks and pop-ups running
    std::vector<std::pair<int, int>> dirty;  // (panel handle, control id)
    QTimer *flushTimer = nullptr;
    bool quitRequested = false;
    int quitResult = 0;
};

Runtime runtime;

Panel *FindPanel(int handle)
{
    auto it = runtime.panels.find(handle);
    return it == runtime.panels.end() ? nullptr : it->second.get();
}

Control *FindControl(int panel, int control, int *error)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr) {
        *error = UI_ERR_HANDLE;
        return nullptr;
    }
    auto it = p->controls.find(control);
    if (it == p->controls.end() || it->second->widget.isNull()) {
        *error = UI_ERR_CONTROL;
        return nullptr;
    }
    return it->second.get();
}

CtrlCallbackPtr LookUpCallback(const QString &name)
{
    for (int i = 0; i < runtime.callbackCount; ++i)
        if (name == QLatin1String(runtime.callbacks[i].name))
            return runtime.callbacks[i].function;
    return nullptr;
}

// Runs a control's callback unless another callback is running.
void Raise(Control *control, int event)
{
    if (control->callback == nullptr || runtime.busy > 0)
        return;
    ++runtime.busy;
    control->callback(control->owner, control->id, event, nullptr, 0, 0);
    --runtime.busy;
}

QString Formatted(const Control &c)
{
    switch (c.kind) {
    case KIND_INT_DISPLAY: return QString::number(c.intValue);
    case KIND_REAL_DISPLAY: return QString::number(c.realValue, 'f', c.decimals);
    default: return c.text;
    }
}

// Puts the control's value on its widget without raising any event.
void ShowValue(Control *c)
{
    c->dirty = false;
    QWidget *w = c->widget;
    if (w == nullptr)
        return;
    const QSignalBlocker blocker(w);
    switch (c->kind) {
    case KIND_SWITCH:
    case KIND_SELECTION:
    case KIND_CHECKBOX:
        static_cast<QAbstractButton *>(w)->setChecked(c->intValue != 0);
        break;
    case KIND_NUMERIC:
        static_cast<QDoubleSpinBox *>(w)->setValue(double(c->numericValue));
        break;
    case KIND_INT_DISPLAY:
    case KIND_REAL_DISPLAY:
    case KIND_TEXT_DISPLAY:
        static_cast<QLabel *>(w)->setText(Formatted(*c));
        break;
    case KIND_LED:
        static_cast<Led *>(w)->setLit(c->intValue != 0);
        break;
    case KIND_RING: {
        auto *ring = static_cast<QComboBox *>(w);
        for (size_t i = 0; i < c->ringValues.size(); ++i)
            if (c->ringValues[i] == c->intValue)
                ring->setCurrentIndex(int(i));
        break;
    }
    default:
        break;
    }
}

void FlushDisplay()
{
    std::vector<std::pair<int, int>> pending;
    pending.swap(runtime.dirty);
    for (auto [panel, id] : pending) {
        int error = 0;
        if (Control *c = FindControl(panel, id, &error); c != nullptr && c->dirty)
            ShowValue(c);
    }
}

// Marks a control whose value changed; the screen follows on the next
// display frame, however often the value is written in between.
void MarkDirty(Control *c)
{
    if (c->dirty)
        return;
    c->dirty = true;
    runtime.dirty.emplace_back(c->owner, c->id);
    if (runtime.flushTimer != nullptr && !runtime.flushTimer->isActive())
        runtime.flushTimer->start();
}

int FrameInterval()
{
    double rate = 60;
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen != nullptr)
        rate = screen->refreshRate();
    if (!(rate >= 24 && rate <= 480))
        rate = 60;
    return std::max(1, int(1000 / rate));
}

// Creates the panels' own widget classes for the form loader.
class PanelLoader : public QUiLoader {
public:
    QWidget *createWidget(const QString &className, QWidget *parent,
                          const QString &name) override
    {
        QWidget *w = nullptr;
        if (className == QLatin1String("OnOffSwitch"))
            w = new OnOffSwitch(parent);
        else if (className == QLatin1String("Led"))
            w = new Led(parent);
        else if (className == QLatin1String("TimerCtrl"))
            w = new TimerCtrl(parent);
        else if (className == QLatin1String("AirframeView"))
            w = new AirframeView(parent);
        else if (className == QLatin1String("QDoubleSpinBox"))
            w = new NumericBox(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
};

// Reacts to the operator's double clicks and window closes.
class PanelEventFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override;
};

PanelEventFilter *eventFilter = nullptr;

// The resource file last read, kept while the file on disk is unchanged, so
// that loading the nine panels of a language reads and checks it once.
struct CachedResourceFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    ResourceFile file;
};

CachedResourceFile resourceCache;

// Reads `path` through the cache; false when it is missing or damaged.
bool ReadResourceFileCached(const QString &path, ResourceFile *out)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (resourceCache.path != path || resourceCache.size != info.size() ||
        resourceCache.modified != info.lastModified()) {
        resourceCache = CachedResourceFile{};
        if (!ReadResourceFile(path.toStdString(), &resourceCache.file))
            return false;
        resourceCache.path = path;
        resourceCache.size = info.size();
        resourceCache.modified = info.lastModified();
    }
    *out = resourceCache.file;
    return true;
}

QString ResolveResourcePath(const char *fileName)
{
    const QString name = QString::fromLocal8Bit(fileName);
    if (name.contains(QLatin1Char('/')))
        return name;
    QStringList directories;
    if (const char *dir = std::getenv("ROTORDESK_UI_DIR"); dir != nullptr && *dir != '\0')
        directories << QString::fromLocal8Bit(dir);
    // Beside the executable (the build tree), then the data folder of the
    // prefix the executable is installed in, wherever that prefix now lies
    // (a package installs under /usr), then the configured install prefix.
    const QString programDir = QCoreApplication::applicationDirPath();
    directories << programDir << QDir(programDir).filePath(QStringLiteral(ROTORDESK_DATA_DIR_FROM_BIN))
                << QStringLiteral(ROTORDESK_DATA_DIR);
    for (const QString &dir : directories) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return name;
}

// Qt's own texts (dialog buttons, file dialogs) follow the language of the
// panels last loaded.
void UseQtTexts(const QString &language)
{
    static QTranslator *chinese = nullptr;
    const bool wanted = language == QLatin1String("zh_CN");
    if (wanted && chinese == nullptr) {
        chinese = new QTranslator(runtime.application);
        if (chinese->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(chinese);
    } else if (!wanted && chinese != nullptr) {
        QCoreApplication::removeTranslator(chinese);
        delete chinese;
        chinese = nullptr;
    }
}

ControlKind KindOf(QWidget *w, bool *known)
{
    *known = true;
    if (qobject_cast<OnOffSwitch *>(w)) return KIND_SWITCH;
    if (qobject_cast<Led *>(w)) return KIND_LED;
    if (qobject_cast<TimerCtrl *>(w)) return KIND_TIMER;
    if (qobject_cast<AirframeView *>(w)) return KIND_AIRFRAME;
    if (qobject_cast<QRadioButton *>(w)) return KIND_SELECTION;
    if (qobject_cast<QCheckBox *>(w)) return KIND_CHECKBOX;
    if (qobject_cast<QPushButton *>(w)) return KIND_BUTTON;
    if (qobject_cast<QDoubleSpinBox *>(w)) return KIND_NUMERIC;
    if (qobject_cast<QComboBox *>(w)) return KIND_RING;
    if (qobject_cast<QTabWidget *>(w)) return KIND_TAB;
    if (qobject_cast<QLabel *>(w)) {
        const QString display = w->property("display").toString();
        if (display == QLatin1String("int")) return KIND_INT_DISPLAY;
        if (display == QLatin1String("real")) return KIND_REAL_DISPLAY;
        if (display == QLatin1String("text")) return KIND_TEXT_DISPLAY;
    }
    *known = false;
    return KIND_BUTTON;
}

// The tab control and page index of the innermost tab page holding `w`, or
// (nullptr, -1) when it lies outside every tab control.
std::pair<QTabWidget *, int> EnclosingPage(QWidget *w, QWidget *top)
{
    for (QWidget *child = w, *parent = w->parentWidget(); parent != nullptr && child != top;
         child = parent, parent = parent->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(parent->parentWidget()); tabs != nullptr) {
            const int index = tabs->indexOf(child);
            if (index >= 0)
                return {tabs, index};
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(parent); tabs != nullptr) {
            const int index = tabs->indexOf(child);
            if (index >= 0)
                return {tabs, index};
        }
    }
    return {nullptr, -1};
}

const char *ControlName(int id)
{
    for (int i = 0; i < ControlTableSize; ++i)
        if (ControlTable[i].id == id)
            return ControlTable[i].name;
    return "";
}

// Reads the control's starting value and limits from its widget.
void TakeInitialState(Control *c, const QString &language)
{
    QWidget *w = c->widget;
    c->visible = !w->isHidden();
    c->dimmed = !w->isEnabled();
    if (c->kind == KIND_INT_DISPLAY || c->kind == KIND_REAL_DISPLAY || c->kind == KIND_TEXT_DISPLAY) {
        // A display of fixed size takes new text without laying the whole
        // window out again, which would cost far more than the text itself.
        w->ensurePolished();
        w->setFixedSize(w->sizeHint().expandedTo(w->minimumSize()));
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
        const QStringList values =
            w->property("values").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < ring->count(); ++i)
            c->ringValues.push_back(i < values.size() ? values[i].trimmed().toInt() : i + 1);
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

// The control (owner, id) if it still exists: a callback may discard the
// panel whose control raised it, and the next event of the same action
// must then find nothing rather than a freed record.
Control *Live(int owner, int id)
{
    int error = 0;
    return FindControl(owner, id, &error);
}

// Raises EVENT_VAL_CHANGED (when `changed`) and then EVENT_COMMIT for an
// operator's change of control (owner, id).
void RaiseChange(int owner, int id, bool changed)
{
    if (Control *c = Live(owner, id); c != nullptr && changed)
        Raise(c, EVENT_VAL_CHANGED);
    if (Control *c = Live(owner, id); c != nullptr)
        Raise(c, EVENT_COMMIT);
}

// Connects the widget's user-only signals to the control's events.
void ConnectEvents(Control *c)
{
    QWidget *w = c->widget;
    const int owner = c->owner, id = c->id;
    w->installEventFilter(eventFilter);
    switch (c->kind) {
    case KIND_BUTTON:
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w,
                         [owner, id] {
                             if (Control *live = Live(owner, id))
                                 Raise(live, EVENT_COMMIT);
                         });
        break;
    case KIND_SWITCH:
    case KIND_SELECTION:
    case KIND_CHECKBOX:
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w,
                         [owner, id](bool checked) {
                             if (Control *live = Live(owner, id)) {
                                 live->intValue = checked ? 1 : 0;
                                 live->dirty = false;
                                 RaiseChange(owner, id, true);
                             }
                         });
        break;
    case KIND_NUMERIC:
        // Program writes block the widget's signals, so this is the operator.
        QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, w,
                         [owner, id](double value) {
                             if (Control *live = Live(owner, id)) {
                                 live->numericValue = float(value);
                                 live->dirty = false;
                                 RaiseChange(owner, id, true);
                             }
                         });
        break;
    case KIND_RING:
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::activated, w,
                         [owner, id](int index) {
                             Control *live = Live(owner, id);
                             if (live == nullptr || index < 0 || index >= int(live->ringValues.size()))
                                 return;
                             const int value = live->ringValues[index];
                             const bool changed = value != live->intValue;
                             live->intValue = value;
                             live->dirty = false;
                             RaiseChange(owner, id, changed);
                         });
        break;
    case KIND_TIMER: {
        auto *timer = static_cast<TimerCtrl *>(w);
        QObject::connect(timer->timer(), &QTimer::timeout, w, [owner, id] {
            if (Control *live = Live(owner, id); live != nullptr && live->timerEnabled)
                Raise(live, EVENT_TIMER_TICK);
        });
        if (c->timerEnabled)
            timer->timer()->start();
        break;
    }
    default:
        break;
    }
}

void ApplyVisible(Control *c)
{
    if (c->widget != nullptr && c->kind != KIND_TIMER)
        c->widget->setVisible(c->visible);
    if (c->label != nullptr)
        c->label->setVisible(c->visible);
}

void ApplyDimmed(Control *c)
{
    if (c->widget != nullptr)
        c->widget->setEnabled(!c->dimmed);
    if (c->label != nullptr)
        c->label->setEnabled(!c->dimmed);
}

void DestroyPanelRecords(int top)
{
    for (auto it = runtime.panels.begin(); it != runtime.panels.end();) {
        if (it->second->top == top) {
            for (auto &[id, control] : it->second->controls)
                if (control->kind == KIND_TIMER && control->widget != nullptr)
                    static_cast<TimerCtrl *>(control->widget.data())->timer()->stop();
            it = runtime.panels.erase(it);
        } else {
            ++it;
        }
    }
}

bool PanelEventFilter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (auto &[handle, panel] : runtime.panels)
            for (auto &[id, control] : panel->controls)
                if (control->widget == object) {
                    Raise(control.get(), EVENT_LEFT_DOUBLE_CLICK);
                    return false;
                }
    } else if (event->type() == QEvent::Close) {
        for (auto &[handle, panel] : runtime.panels)
            if (panel->widget == object && panel->closeQuits && runtime.busy == 0)
                QuitUserInterface(0);
    }
    return false;
}

template <typename Fn>
int WithControl(int panel, int control, Fn fn)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    int error = 0;
    Control *c = FindControl(panel, control, &error);
    return c == nullptr ? error : fn(c);
}

bool HoldsInt(ControlKind kind)
{
    return kind == KIND_SWITCH || kind == KIND_SELECTION || kind == KIND_CHECKBOX ||
           kind == KIND_LED || kind == KIND_INT_DISPLAY || kind == KIND_RING;
}

float Coerced(const Control &c, double value)
{
    if (std::isnan(value))
        value = c.minimum;
    value = std::clamp(value, c.minimum, c.maximum);
    float single = float(value);
    // rounding to single precision may step just outside a limit
    if (double(single) > c.maximum) single = std::nextafter(single, -INFINITY);
    if (double(single) < c.minimum) single = std::nextafter(single, INFINITY);
    return single;
}

}  // namespace

// ---------------------------------------------------------------------------

void SetCallbackTable(const CallbackEntry *table, int count)
{
    runtime.callbacks = table;
    runtime.callbackCount = count;
}

int InitCVIRTE(void *, char *argv[], void *)
{
    if (runtime.application != nullptr)
        return 1;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform.startsWith("xcb")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return 0;  // Qt would abort without a display to connect to
    static char fallbackName[] = "rotordesk";
    static char *fallbackArgv[] = {fallbackName, nullptr};
    if (argv == nullptr || argv[0] == nullptr)
        argv = fallbackArgv;
    runtime.argc = 0;
    while (argv[runtime.argc] != nullptr)
        ++runtime.argc;
    runtime.application = new QApplication(runtime.argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // One number format whatever the desktop's locale: 6553.5, not 6.553,5.
    QLocale numbers(QLocale::English, QLocale::UnitedStates);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    // Han characters in either language come from a Simplified Chinese face.
    QFont font = QApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    eventFilter = new PanelEventFilter(runtime.application);
    runtime.flushTimer = new QTimer(runtime.application);
    runtime.flushTimer->setSingleShot(true);
    runtime.flushTimer->setInterval(FrameInterval());
    QObject::connect(runtime.flushTimer, &QTimer::timeout, FlushDisplay);
    return 1;
}

int LoadPanel(int parent, const char *fileName, int resource)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (parent != 0 || fileName == nullptr)
        return UI_ERR_ARGUMENT;
    ResourceFile file;
    if (!ReadResourceFileCached(ResolveResourcePath(fileName), &file))
        return UI_ERR_FILE;
    const std::string formName = "panel" + std::to_string(resource) + ".ui";
    if (file.damaged.count(formName) != 0 || file.damaged.count("language") != 0 ||
        file.damaged.count("catalog.qm") != 0)
        return UI_ERR_FILE;
    const auto form = file.entries.find(formName);
    if (resource < 1 || form == file.entries.end())
        return UI_ERR_RESOURCE;
    const QString language = QString::fromStdString(file.entries["language"]);
    UseQtTexts(language);

    // The catalog translates the form's texts while it is built.
    std::unique_ptr<QTranslator> translator;
    const auto catalog = file.entries.find("catalog.qm");
    if (catalog != file.entries.end()) {
        translator = std::make_unique<QTranslator>();
        if (!translator->load(reinterpret_cast<const uchar *>(catalog->second.data()),
                              int(catalog->second.size())))
            return UI_ERR_FILE;
        QCoreApplication::installTranslator(translator.get());
    }
    QByteArray formBytes = QByteArray::fromStdString(form->second);
    QBuffer buffer(&formBytes);
    buffer.open(QIODevice::ReadOnly);
    PanelLoader loader;
    std::unique_ptr<QWidget> top(loader.load(&buffer, nullptr));
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    if (!top)
        return UI_ERR_FORM;
    if (language == QLatin1String("zh_CN")) {
        QFont font = top->font();
        font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                          QApplication::font().family()});
        top->setFont(font);
    }

    auto panel = std::make_unique<Panel>();
    panel->handle = runtime.nextHandle++;
    panel->top = panel->handle;
    panel->widget = top.get();
    panel->closeQuits = top->property("closeQuits").toBool();
    std::vector<std::unique_ptr<Panel>> pages;
    std::map<QWidget *, Panel *> pageByWidget;

    // Every control the program names must be in the form, where it belongs.
    std::vector<std::pair<const ControlEntry *, QWidget *>> found;
    for (int i = 0; i < ControlTableSize; ++i) {
        const ControlEntry &entry = ControlTable[i];
        if (entry.resource != resource)
            continue;
        QWidget *w = top->findChild<QWidget *>(QLatin1String(entry.name));
        bool known = false;
        if (w == nullptr || (KindOf(w, &known), !known))
            return UI_ERR_CONTROL_MISSING;
        auto [tabs, index] = EnclosingPage(w, top.get());
        if (entry.place == PLACE_TOP ? tabs != nullptr
                                     : (tabs == nullptr || tabs->objectName() != QLatin1String(ControlName(entry.tab)) ||
                                        index != entry.page))
            return UI_ERR_CONTROL_MISSING;
        found.emplace_back(&entry, w);
    }
    // Every callback a form names must be the program's.
    for (QWidget *w : top->findChildren<QWidget *>()) {
        const QVariant name = w->property("callback");
        if (!name.isValid())
            continue;
        if (LookUpCallback(name.toString()) == nullptr)
            return UI_ERR_CALLBACK;
        const bool named = std::any_of(found.begin(), found.end(),
                                       [w](const auto &pair) { return pair.second == w; });
        if (!named)
            return UI_ERR_CALLBACK;  // a callback on a widget the program cannot address
    }

    // Page handles of the tab controls, in page order.
    for (auto &[entry, w] : found) {
        auto *tabs = qobject_cast<QTabWidget *>(w);
        if (tabs == nullptr)
            continue;
        for (int index = 0; index < tabs->count(); ++index) {
            auto page = std::make_unique<Panel>();
            page->handle = runtime.nextHandle++;
            page->top = panel->handle;
            page->widget = tabs->widget(index);
            panel->pages[entry->id].push_back(page->handle);
            pageByWidget[tabs->widget(index)] = page.get();
            pages.push_back(std::move(page));
        }
    }
    for (auto &[entry, w] : found) {
        auto control = std::make_unique<Control>();
        control->id = entry->id;
        bool known = false;
        control->kind = KindOf(w, &known);
        control->widget = w;
        const QString labelName = w->property("labelWidget").toString();
        if (!labelName.isEmpty())
            control->label = top->findChild<QLabel *>(labelName);
        control->callback = LookUpCallback(w->property("callback").toString());
        Panel *owner = panel.get();
        if (entry->place == PLACE_PAGE) {
            auto [tabs, index] = EnclosingPage(w, top.get());
            owner = pageByWidget.at(tabs->widget(index));
        }
        control->owner = owner->handle;
        TakeInitialState(control.get(), language);
        owner->controls[entry->id] = std::move(control);
    }

    top->installEventFilter(eventFilter);
    const int handle = panel->handle;
    runtime.panels[handle] = std::move(panel);
    for (auto &page : pages)
        runtime.panels[page->handle] = std::move(page);
    for (auto &[h, p] : runtime.panels)
        if (p->top == handle)
            for (auto &[id, control] : p->controls)
                ConnectEvents(control.get());
    top.release()->setAttribute(Qt::WA_DeleteOnClose, false);
    return handle;
}

int DisplayPanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->widget.isNull())
        return UI_ERR_HANDLE;
    FlushDisplay();
    p->widget->show();
    p->widget->raise();
    p->widget->activateWindow();
    return 0;
}

int HidePanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->widget.isNull())
        return UI_ERR_HANDLE;
    p->widget->hide();
    return 0;
}

int DiscardPanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->top != panel)
        return UI_ERR_HANDLE;
    QPointer<QWidget> widget = p->widget;
    DestroyPanelRecords(panel);
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();  // the caller may be one of its callbacks
    }
    return 0;
}

int RunUserInterface(void)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (!runtime.quitRequested)
        QApplication::exec();
    runtime.quitRequested = false;
    return runtime.quitResult;
}

int QuitUserInterface(int result)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    runtime.quitRequested = true;
    runtime.quitResult = result;
    QCoreApplication::exit(result);
    return 0;
}

int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int *pageHandle)
{
    if (pageHandle == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, tabControl, [&](Control *c) {
        if (c->kind != KIND_TAB)
            return int(UI_ERR_TYPE);
        const auto &pages = FindPanel(FindPanel(panel)->top)->pages[tabControl];
        if (pageIndex < 0 || pageIndex >= int(pages.size()))
            return int(UI_ERR_ARGUMENT);
        *pageHandle = pages[pageIndex];
        return 0;
    });
}

int GetActiveTabPage(int panel, int tabControl, int *pageIndex)
{
    if (pageIndex == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, tabControl, [&](Control *c) {
        if (c->kind != KIND_TAB)
            return int(UI_ERR_TYPE);
        *pageIndex = static_cast<QTabWidget *>(c->widget.data())->currentIndex();
        return 0;
    });
}

int GetCtrlVal(int panel, int control, int *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (!HoldsInt(c->kind))
            return int(UI_ERR_TYPE);
        *value = c->intValue;
        return 0;
    });
}

int GetCtrlVal(int panel, int control, float *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_NUMERIC)
            return int(UI_ERR_TYPE);
        *value = c->numericValue;
        return 0;
    });
}

int GetCtrlVal(int panel, int control, double *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind == KIND_NUMERIC)
            *value = double(c->numericValue);
        else if (c->kind == KIND_REAL_DISPLAY)
            *value = c->realValue;
        else
            return int(UI_ERR_TYPE);
        return 0;
    });
}

int GetCtrlVal(int panel, int control, char *text, size_t size)
{
    if (text == nullptr || size == 0)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_TEXT_DISPLAY)
            return int(UI_ERR_TYPE);
        const QByteArray bytes = c->text.toUtf8();
        const size_t n = std::min(size - 1, size_t(bytes.size()));
        std::memcpy(text, bytes.constData(), n);
        text[n] = '\0';
        return 0;
    });
}

int SetCtrlVal(int panel, int control, int value)
{
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind == KIND_NUMERIC || c->kind == KIND_REAL_DISPLAY)
            return SetCtrlVal(panel, control, double(value));
        if (!HoldsInt(c->kind))
            return int(UI_ERR_TYPE);
        if (c->kind == KIND_RING &&
            std::find(c->ringValues.begin(), c->ringValues.end(), value) == c->ringValues.end())
            return int(UI_ERR_ARGUMENT);
        if (c->kind == KIND_SWITCH || c->kind == KIND_SELECTION || c->kind == KIND_CHECKBOX ||
            c->kind == KIND_LED)
            value = value != 0 ? 1 : 0;
        if (c->intValue != value) {
            c->intValue = value;
            MarkDirty(c);
        }
        return 0;
    });
}

int SetCtrlVal(int panel, int control, double value)
{
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind == KIND_NUMERIC) {
            const float single = Coerced(*c, value);
            if (std::memcmp(&single, &c->numericValue, sizeof single) != 0) {
                c->numericValue = single;
                MarkDirty(c);
            }
            return 0;
        }
        if (c->kind == KIND_REAL_DISPLAY) {
            if (std::memcmp(&value, &c->realValue, sizeof value) != 0) {
                c->realValue = value;
                MarkDirty(c);
            }
            return 0;
        }
        if (HoldsInt(c->kind) && c->kind != KIND_RING && std::isfinite(value) &&
            std::fabs(value) < 2147483647.0)
            return SetCtrlVal(panel, control, int(value));
        return int(UI_ERR_TYPE);
    });
}

int SetCtrlVal(int panel, int control, const char *text)
{
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_TEXT_DISPLAY)
            return int(UI_ERR_TYPE);
        const QString value = QString::fromUtf8(text);
        if (c->text != value) {
            c->text = value;
            MarkDirty(c);
        }
        return 0;
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, int value)
{
    return WithControl(panel, control, [&](Control *c) {
        const bool on = value != 0;
        switch (attribute) {
        case ATTR_VISIBLE:
            if (c->visible != on) {
                c->visible = on;
                ApplyVisible(c);
            }
            return 0;
        case ATTR_DIMMED:
            if (c->dimmed != on) {
                c->dimmed = on;
                ApplyDimmed(c);
            }
            return 0;
        case ATTR_ENABLED:
            if (c->kind != KIND_TIMER)
                return int(UI_ERR_TYPE);
            if (c->timerEnabled != on) {
                c->timerEnabled = on;
                QTimer *timer = static_cast<TimerCtrl *>(c->widget.data())->timer();
                if (on)
                    timer->start();
                else
                    timer->stop();
            }
            return 0;
        case ATTR_MAX_VALUE:
        case ATTR_MIN_VALUE:
            return SetCtrlAttribute(panel, control, attribute, double(value));
        default:
            return int(UI_ERR_TYPE);
        }
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, double value)
{
    return WithControl(panel, control, [&](Control *c) {
        if (attribute != ATTR_MAX_VALUE && attribute != ATTR_MIN_VALUE) {
            if (!std::isfinite(value))
                return int(UI_ERR_ARGUMENT);
            return SetCtrlAttribute(panel, control, attribute, int(value));
        }
        if (c->kind != KIND_NUMERIC)
            return int(UI_ERR_TYPE);
        if (std::isnan(value))
            return int(UI_ERR_ARGUMENT);
        auto *spin = static_cast<QDoubleSpinBox *>(c->widget.data());
        const QSignalBlocker blocker(spin);
        // A limit past the other one moves that one along, as the spin box does.
        if (attribute == ATTR_MAX_VALUE) {
            c->maximum = value;
            c->minimum = std::min(c->minimum, value);
        } else {
            c->minimum = value;
            c->maximum = std::max(c->maximum, value);
        }
        spin->setRange(c->minimum, c->maximum);
        c->numericValue = Coerced(*c, double(c->numericValue));
        ShowValue(c);
        return 0;
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, const char *text)
{
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (attribute != ATTR_LABEL_TEXT)
            return int(UI_ERR_TYPE);
        const QString value = QString::fromUtf8(text);
        if (c->labelText != value) {
            c->labelText = value;
            if (c->label != nullptr)
                c->label->setText(value);
            else if (auto *button = qobject_cast<QAbstractButton *>(c->widget.data()))
                button->setText(value);
        }
        return 0;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        switch (attribute) {
        case ATTR_VISIBLE: *value = c->visible; return 0;
        case ATTR_DIMMED: *value = c->dimmed; return 0;
        case ATTR_ENABLED:
            if (c->kind != KIND_TIMER)
                return int(UI_ERR_TYPE);
            *value = c->timerEnabled;
            return 0;
        default: return int(UI_ERR_TYPE);
        }
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, double *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_NUMERIC)
            return int(UI_ERR_TYPE);
        if (attribute == ATTR_MAX_VALUE)
            *value = c->maximum;
        else if (attribute == ATTR_MIN_VALUE)
            *value = c->minimum;
        else
            return int(UI_ERR_TYPE);
        return 0;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, char *text, size_t size)
{
    if (text == nullptr || size == 0)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (attribute != ATTR_LABEL_TEXT)
            return int(UI_ERR_TYPE);
        const QByteArray bytes = c->labelText.toUtf8();
        const size_t n = std::min(size - 1, size_t(bytes.size()));
        std::memcpy(text, bytes.constData(), n);
        text[n] = '\0';
        return 0;
    });
}

int SetAirframeLayout(int panel, int control, const int pitch[8], const int roll[8],
                      const int yaw[8])
{
    if (pitch == nullptr || roll == nullptr || yaw == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_AIRFRAME)
            return int(UI_ERR_TYPE);
        static_cast<AirframeView *>(c->widget.data())->setMixer(pitch, roll, yaw);
        return 0;
    });
}

namespace {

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

}  // namespace

int MessagePopup(const char *title, const char *message)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    const QString titleText = QString::fromUtf8(title != nullptr ? title : "");
    const QString messageText = QString::fromUtf8(message != nullptr ? message : "");
    FlushDisplay();
    ++runtime.busy;
    if (UiTestActive()) {
        UiTestRecordPopup(titleText.toStdString(), messageText.toStdString());
    } else {
        QMessageBox box(QMessageBox::Information, titleText, messageText, QMessageBox::Ok,
                        PopupParent());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
    --runtime.busy;
    return 0;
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
    if (UiTestActive()) {
        UiTestFileDialog dialog{directory.toStdString(), proposedFile.toStdString(), filter.toStdString(),
                                caption.toStdString(), buttonLabel, restrictDirectory,
                                restrictExtension, allowCancel, allowMakeDirectory};
        std::string answer;
        answered = UiTestAnswerFileDialog(dialog, &answer);
        chosen = QString::fromStdString(answer);
    } else {
        QFileDialog dialog(PopupParent(), caption, directory);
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
    --runtime.busy;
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

// ---------------------------------------------------------------------------
// Access for the test seam (uitest.cpp), which drives widgets as a user would.

QWidget *UiWidgetOf(int panel, int control)
{
    int error = 0;
    Control *c = FindControl(panel, control, &error);
    return c == nullptr ? nullptr : c->widget.data();
}

QWidget *UiPanelWidget(int panel)
{
    Panel *p = FindPanel(panel);
    return p == nullptr ? nullptr : p->widget.data();
}

bool UiTimerTick(int panel, int control)
{
    int error = 0;
    Control *c = FindControl(panel, control, &error);
    if (c == nullptr || c->kind != KIND_TIMER || !c->timerEnabled)
        return false;
    if (runtime.busy > 0 || c->callback == nullptr)
        return false;  // dropped, as a real tick during a callback is
    Raise(c, EVENT_TIMER_TICK);
    return true;
}

void UiFlushDisplay() { FlushDisplay(); }

