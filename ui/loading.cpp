// Panels and resource loading: reading a resource file (once per panel
// set), building a form with the panels' own widgets and the Chinese
// catalog, checking it against the control table, and the records of the
// loaded panels, their tab pages and controls.
#include "ui/runtime.h"

#include "ui/accessible.h"
#include "ui/catalog.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/seam_hooks.h"
#include "ui/chart.h"
#include "ui/table.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTranslator>
#include <QUiLoader>

#include <algorithm>
#include <cstdlib>

using namespace ui_runtime;

namespace {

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
        else if (className == QLatin1String("StripChart"))
            w = new StripChart(parent);
        else if (className == QLatin1String("TextTable"))
            w = new TextTable(parent);
        else if (className == QLatin1String("QDoubleSpinBox"))
            w = new NumericBox(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
};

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

// The resource file last read, kept while the file on disk is unchanged, so
// that loading the nine panels of a language reads and checks it, and reads
// its catalog, once.
struct CachedResourceFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    ResourceFile file;
    std::shared_ptr<const Catalog> catalog;  // read from the file's catalog.qm
    bool catalogRead = false;                // catalog tried (null: damaged)
};

CachedResourceFile resourceCache;

// What the last LoadPanel found wrong; see LoadPanelFailure.
std::string loadFailure;

// Reads `path` through the cache; false with *problem set when it is
// missing or damaged.  *out stays valid until the next call.
bool ReadResourceFileCached(const QString &path, const CachedResourceFile **out, std::string *problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = "missing";
        return false;
    }
    if (resourceCache.path != path || resourceCache.size != info.size() ||
        resourceCache.modified != info.lastModified()) {
        resourceCache = CachedResourceFile{};
        if (!ReadResourceFile(path.toStdString(), &resourceCache.file, problem))
            return false;
        resourceCache.path = path;
        resourceCache.size = info.size();
        resourceCache.modified = info.lastModified();
    }
    *out = &resourceCache;
    return true;
}

// The catalog of the cached file, from its entry `qm`, read the first time
// it is asked for; null when it cannot be read.
std::shared_ptr<const Catalog> CachedCatalog(const std::string &qm)
{
    if (!resourceCache.catalogRead) {
        resourceCache.catalogRead = true;
        auto catalog = std::make_shared<Catalog>();
        if (ReadCatalog(qm, catalog.get()))
            resourceCache.catalog = std::move(catalog);
    }
    return resourceCache.catalog;
}

// The path of resource file `fileName`: a name with a folder as it is, a
// bare name from the first folder that holds it.  When none does, the bare
// name, and *searched lists the folders looked in.
QString ResolveResourcePath(const char *fileName, QString *searched)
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
    for (QString &dir : directories)
        dir = QDir::cleanPath(dir);
    directories.removeDuplicates();
    *searched = directories.join(QStringLiteral(", "));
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

// The kind of control a form's widget is, 0 for none.
int KindOf(QWidget *w)
{
    if (qobject_cast<OnOffSwitch *>(w)) return KIND_SWITCH;
    if (qobject_cast<Led *>(w)) return KIND_LED;
    if (qobject_cast<TimerCtrl *>(w)) return KIND_TIMER;
    if (qobject_cast<AirframeView *>(w)) return KIND_AIRFRAME;
    if (qobject_cast<StripChart *>(w)) return KIND_CHART;
    if (qobject_cast<TextTable *>(w)) return KIND_TABLE;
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
    return 0;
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
        // Its height fits Latin and Han text alike, whichever it starts with.
        auto *display = static_cast<QLabel *>(w);
        w->ensurePolished();
        QSize size = w->sizeHint();
        const QString initial = display->text();
        display->setText(QStringLiteral("Ág国"));
        size.setHeight(std::max(size.height(), w->sizeHint().height()));
        display->setText(initial);
        w->setFixedSize(size.expandedTo(w->minimumSize()));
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

}  // namespace

namespace ui_runtime {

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

}  // namespace ui_runtime

int LoadPanel(int parent, const char *fileName, int resource)
{
    loadFailure.clear();
    if (runtime.application == nullptr) {
        loadFailure = "the user interface is not started";
        return UI_ERR_NOT_STARTED;
    }
    if (parent != 0 || fileName == nullptr) {
        loadFailure = "no top-level panel or no file named";
        return UI_ERR_ARGUMENT;
    }
    QString searched;
    const QString path = ResolveResourcePath(fileName, &searched);
    loadFailure = path.toStdString() + ": ";
    const std::string panelName = "panel " + std::to_string(resource);
    // Every failure below leaves loadFailure naming the file and the fault.
    auto fail = [](int error, const std::string &problem) {
        loadFailure += problem;
        return error;
    };
    const CachedResourceFile *cached = nullptr;
    if (std::string problem; !ReadResourceFileCached(path, &cached, &problem)) {
        if (!searched.isEmpty())
            problem += " (looked in " + searched.toStdString() + ")";
        return fail(UI_ERR_FILE, problem);
    }
    const ResourceFile &file = cached->file;
    const std::string formName = "panel" + std::to_string(resource) + ".ui";
    for (const std::string &entry : {formName, std::string("language"), std::string("catalog.qm")})
        if (file.damaged.count(entry) != 0)
            return fail(UI_ERR_FILE, "damaged (entry " + entry + " fails its checksum)");
    const auto form = file.entries.find(formName);
    if (resource < 1 || form == file.entries.end())
        return fail(UI_ERR_RESOURCE, "has no " + panelName);
    const auto languageEntry = file.entries.find("language");
    const QString language = languageEntry == file.entries.end()
                                 ? QString()
                                 : QString::fromStdString(languageEntry->second);
    UseQtTexts(language);

    // The catalog translates the form's texts while it is built.
    std::unique_ptr<CatalogTranslator> translator;
    const auto catalog = file.entries.find("catalog.qm");
    if (catalog != file.entries.end()) {
        std::shared_ptr<const Catalog> texts = CachedCatalog(catalog->second);
        if (texts == nullptr)
            return fail(UI_ERR_FILE, "damaged (the catalog cannot be read)");
        translator = std::make_unique<CatalogTranslator>(std::move(texts));
        QCoreApplication::installTranslator(translator.get());
    }
    QByteArray formBytes = QByteArray::fromStdString(form->second);
    QBuffer buffer(&formBytes);
    buffer.open(QIODevice::ReadOnly);
    // The form loader loads every Qt Designer widget plugin on the library
    // path when it is made; the one Qt ships brings Qt Quick and QML along
    // (6 MiB and several milliseconds of start-up).  The panels use none, so
    // the loader is made with an empty library path.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    PanelLoader loader;
    QCoreApplication::setLibraryPaths(libraryPaths);
    std::unique_ptr<QWidget> top(loader.load(&buffer, nullptr));
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    if (!top)
        return fail(UI_ERR_FORM, panelName + ": the form cannot be built");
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
    panel->resource = resource;
    std::vector<std::unique_ptr<Panel>> pages;
    std::map<QWidget *, Panel *> pageByWidget;

    // Every control the program names must be in the form, where it belongs.
    std::vector<std::pair<const ControlEntry *, QWidget *>> found;
    for (int i = 0; i < ControlTableSize; ++i) {
        const ControlEntry &entry = ControlTable[i];
        if (entry.resource != resource)
            continue;
        QWidget *w = top->findChild<QWidget *>(QLatin1String(entry.name));
        if (w == nullptr || KindOf(w) != entry.kind)
            return fail(UI_ERR_CONTROL_MISSING, panelName + ": control " + entry.name +
                                                    (w == nullptr ? " is missing" : " is of another kind"));
        auto [tabs, index] = EnclosingPage(w, top.get());
        if (entry.place == PLACE_TOP ? tabs != nullptr
                                     : (tabs == nullptr || tabs->objectName() != QLatin1String(ControlName(entry.tab)) ||
                                        index != entry.page))
            return fail(UI_ERR_CONTROL_MISSING, panelName + ": control " + entry.name + " is misplaced");
        found.emplace_back(&entry, w);
    }
    // Every callback a form names must be the program's.
    for (QWidget *w : top->findChildren<QWidget *>()) {
        const QVariant name = w->property("callback");
        if (!name.isValid())
            continue;
        if (LookUpCallback(name.toString()) == nullptr)
            return fail(UI_ERR_CALLBACK, panelName + ": unknown callback " + name.toString().toStdString());
        const bool named = std::any_of(found.begin(), found.end(),
                                       [w](const auto &pair) { return pair.second == w; });
        if (!named)  // a callback on a widget the program cannot address
            return fail(UI_ERR_CALLBACK, panelName + ": callback " + name.toString().toStdString() +
                                             " on " + w->objectName().toStdString() +
                                             ", which is no control of the program");
    }

    PrepareWindow(top.get());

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
        control->kind = ControlKind(entry->kind);
        control->widget = w;
        const QString labelName = w->property("labelWidget").toString();
        if (!labelName.isEmpty())
            control->label = top->findChild<QLabel *>(labelName);
        if (control->label != nullptr)
            control->label->setBuddy(w);  // assistive technology reads it as the control's label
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

    AdoptAccessibleInterfaces(top.get());
    top->installEventFilter(runtime.eventFilter);
    const int handle = panel->handle;
    runtime.panels[handle] = std::move(panel);
    for (auto &page : pages)
        runtime.panels[page->handle] = std::move(page);
    for (auto &[h, p] : runtime.panels)
        if (p->top == handle)
            for (auto &[id, control] : p->controls) {
                ConnectEvents(control.get());
                if (control->kind == KIND_SELECTION)
                    UpdateGroupTabStop(control.get());
                else if (control->kind == KIND_NUMERIC)
                    DescribeRange(control.get());
            }
    top.release()->setAttribute(Qt::WA_DeleteOnClose, false);
    loadFailure.clear();
    return handle;
}

const char *LoadPanelFailure(void) { return loadFailure.c_str(); }

int DisplayPanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->widget.isNull())
        return UI_ERR_HANDLE;
    FlushDisplay();
    if (!p->placed && p->top == panel) {
        p->placed = true;
        PlaceOnScreen(p);
    }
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
    if (p->top == panel)
        RememberPlace(p);
    p->widget->hide();
    return 0;
}

int GetPanelAttribute(int panel, int attribute, int *value)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->top != panel)
        return UI_ERR_HANDLE;
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    if (attribute != ATTR_VISIBLE)
        return UI_ERR_TYPE;
    *value = p->widget != nullptr && p->widget->isVisible() ? 1 : 0;  // no window: not shown
    return 0;
}

int DiscardPanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr || p->top != panel)
        return UI_ERR_HANDLE;
    QPointer<QWidget> widget = p->widget;
    RememberPlace(p);
    DestroyPanelRecords(panel);
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();  // the caller may be one of its callbacks
    }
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
