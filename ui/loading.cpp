// Panels and resource loading.  LoadPanel runs in phases: it reads the
// resource file (once per panel set) and the panel's form; plans the form's
// parts from a reading that builds no widget (formplan.h); builds at once
// what it cannot leave for later (the window, when some of it is not
// plain), so that the form loader reads it before anything is shown;
// checks the form against the control table; and makes the records of the
// panel, its tab pages and its controls.  The parts are built when first
// needed (parts.cpp).
#include "ui/runtime.h"

#include "ui/catalog.h"
#include "ui/formplan.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/seam_hooks.h"
#include "ui/airframe_view.h"
#include "ui/chart.h"
#include "ui/table.h"
#include "ui/widgets.h"

#include <QHash>
#include <QApplication>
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

#include <algorithm>
#include <cstdlib>

using namespace ui_runtime;

namespace {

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

}  // namespace

namespace ui_runtime {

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

void DestroyPanelRecords(int top)
{
    for (auto it = runtime.panels.begin(); it != runtime.panels.end();) {
        if (it->second->top == top) {
            for (auto &[id, control] : it->second->controls) {
                if (control->kind == KIND_TIMER && control->widget != nullptr)
                    static_cast<TimerCtrl *>(control->widget.data())->timer()->stop();
                if (control->widget != nullptr)
                    runtime.controlByWidget.erase(control->widget.data());
            }
            const int handle = it->first;
            ++it;
            RemovePanel(handle);
        } else {
            ++it;
        }
    }
}

}  // namespace ui_runtime

namespace {

// What a panel is read from: its form in the resource file, the file's
// language and catalog.
struct PanelSource {
    const std::string *form = nullptr;   // valid until the next read of a file
    QString language;                    // "zh_CN" or "en"
    std::shared_ptr<const Catalog> catalog;
};

// Reads panel `resource` of the resource file at `path` into *source.
// Returns 0, or the error with *problem saying what is wrong.
int ReadPanelSource(const QString &path, const QString &searched, int resource, PanelSource *source,
                    std::string *problem)
{
    const CachedResourceFile *cached = nullptr;
    if (!ReadResourceFileCached(path, &cached, problem)) {
        if (!searched.isEmpty())
            *problem += " (looked in " + searched.toStdString() + ")";
        return UI_ERR_FILE;
    }
    const ResourceFile &file = cached->file;
    const std::string formName = "panel" + std::to_string(resource) + ".ui";
    for (const std::string &entry : {formName, std::string("language"), std::string("catalog.qm")})
        if (file.damaged.count(entry) != 0) {
            *problem = "damaged (entry " + entry + " fails its checksum)";
            return UI_ERR_FILE;
        }
    const auto form = file.entries.find(formName);
    if (resource < 1 || form == file.entries.end()) {
        *problem = "has no panel " + std::to_string(resource);
        return UI_ERR_RESOURCE;
    }
    source->form = &form->second;
    const auto language = file.entries.find("language");
    source->language = language == file.entries.end() ? QString() : QString::fromStdString(language->second);
    if (const auto qm = file.entries.find("catalog.qm"); qm != file.entries.end()) {
        source->catalog = CachedCatalog(qm->second);
        if (source->catalog == nullptr) {
            *problem = "damaged (the catalog cannot be read)";
            return UI_ERR_FILE;
        }
    }
    return 0;
}

// Makes the records of a checked form: the panel with its parts, its tab
// pages and its controls; `window` is the window built at load, or null
// when the window is a part.  Returns the panel's handle.
int MakePanelRecords(const FormPlan &plan, int resource, const PanelSource &source,
                     const std::vector<std::pair<const ControlEntry *, int>> &found, std::unique_ptr<QWidget> window)
{
    const FormScan &scan = plan.scan;
    auto panel = std::make_unique<Panel>();
    panel->handle = runtime.nextHandle++;
    panel->top = panel->handle;
    const std::string *closeQuits = FormProperty(scan, plan.root, "closeQuits");
    panel->closeQuits = closeQuits != nullptr && *closeQuits == "true";
    panel->resource = resource;
    panel->catalog = source.catalog;
    panel->language = source.language;
    for (size_t i = 0; i < plan.parts.size(); ++i) {
        const PlannedPart &planned = plan.parts[i];
        PanelPart part;
        part.form = FormOfPart(plan, int(i));
        if (planned.page)
            part.page = QString::fromStdString(std::string(AttributeOf(scan, planned.host, "name")));
        part.laidOut = planned.laidOut;
        part.shownAtLoad = planned.shownAtLoad;
        panel->parts.push_back(std::move(part));
    }
    std::vector<std::unique_ptr<Panel>> pages;
    std::map<int, Panel *> pageByElement;
    for (const auto &[entry, element] : found) {
        if (entry->kind != KIND_TAB)
            continue;
        int place = 0;
        for (int child = scan.elements[size_t(element)].firstChild; child >= 0;
             child = scan.elements[size_t(child)].nextSibling) {
            if (!IsWidget(scan, child))
                continue;
            auto page = std::make_unique<Panel>();
            page->handle = runtime.nextHandle++;
            page->top = panel->handle;
            page->tabControl = entry->id;
            page->pageIndex = place++;
            panel->pages[entry->id].push_back(page->handle);
            pageByElement[child] = page.get();
            pages.push_back(std::move(page));
        }
    }
    // A control's record knows from the load on what a write to it needs:
    // its kind, its callback and, for a ring, the values of its items.
    for (const auto &[entry, element] : found) {
        auto control = std::make_unique<Control>();
        control->id = entry->id;
        control->kind = ControlKind(entry->kind);
        control->part = plan.partOf[size_t(element)];
        const std::string *callback = FormProperty(scan, element, "callback");
        control->callback = callback == nullptr ? nullptr : LookUpCallback(QString::fromStdString(*callback));
        if (control->kind == KIND_RING) {
            int items = 0;
            for (int child = scan.elements[size_t(element)].firstChild; child >= 0;
                 child = scan.elements[size_t(child)].nextSibling)
                items += scan.elements[size_t(child)].name == "item" ? 1 : 0;
            const std::string *values = FormProperty(scan, element, "values");
            control->ringValues = RingValues(values == nullptr ? QString() : QString::fromStdString(*values), items);
        }
        Panel *owner = panel.get();
        if (entry->place == PLACE_PAGE)
            owner = pageByElement.at(EnclosingPage(scan, element).first);
        control->owner = owner->handle;
        if (control->part >= 0)
            control->holder = &panel->parts[size_t(control->part)];
        AddControl(owner, std::move(control));
    }
    Panel *made = panel.get();
    const int handle = panel->handle;
    AddPanel(std::move(panel));
    for (auto &page : pages)
        AddPanel(std::move(page));
    if (window != nullptr)
        TakeWindow(made, window.release());
    if (!made->parts.empty())
        runtime.partsPending = true;
    return handle;
}

}  // namespace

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
    const std::string panelName = "panel " + std::to_string(resource) + ": ";
    // Every failure below leaves loadFailure naming the file and the fault.
    auto fail = [](int error, const std::string &problem) {
        loadFailure += problem;
        return error;
    };

    // Read.
    PanelSource source;
    if (std::string problem; const int error = ReadPanelSource(path, searched, resource, &source, &problem))
        return fail(error, problem);
    UseQtTexts(source.language);

    // Plan the parts, and build the window now when it is none: what is not
    // plain is read by the form loader before anything is shown.
    FormPlan plan;
    if (!PlanForm(*source.form, &plan))
        return fail(UI_ERR_FORM, panelName + "the form cannot be built");
    std::unique_ptr<QWidget> window;
    if (plan.parts.empty() || plan.parts[0].page) {
        window.reset(BuildForm(FormOfPart(plan, -1), source.catalog, source.language, nullptr));
        if (!window)
            return fail(UI_ERR_FORM, panelName + "the form cannot be built");
    }

    // Check against the control table: the form as read, and what the form
    // loader made of the part built now (it leaves out, with a warning
    // only, what it cannot make, such as a layout of a class it lacks).
    std::vector<std::pair<const ControlEntry *, int>> found;
    if (std::string problem; const int error = CheckAgainstControlTable(plan, resource, &found, &problem))
        return fail(error, panelName + problem);
    if (window) {
        QHash<QString, QWidget *> made;
        for (QWidget *w : window->findChildren<QWidget *>())
            made.insert(w->objectName(), w);
        for (const auto &[entry, element] : found) {
            if (plan.partOf[size_t(element)] >= 0)
                continue;  // built later, from a part the reading judged plain
            QWidget *w = made.value(QString::fromLatin1(entry->name));
            if (w == nullptr || KindOf(w) != entry->kind)
                return fail(UI_ERR_CONTROL_MISSING,
                            panelName + "control " + entry->name + " cannot be built");
        }
    }

    // Make the records.
    const int handle = MakePanelRecords(plan, resource, source, found, std::move(window));
    loadFailure.clear();
    return handle;
}

const char *LoadPanelFailure(void) { return loadFailure.c_str(); }

int DisplayPanel(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr)
        return UI_ERR_HANDLE;
    if (!BuildShownParts(FindPanel(p->top)))
        return UI_ERR_FORM;
    p = FindPanel(panel);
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
    if (p == nullptr)
        return UI_ERR_HANDLE;
    if (p->widget.isNull())  // not built yet, so not shown either
        return WindowUnbuilt(FindPanel(p->top)) ? 0 : int(UI_ERR_HANDLE);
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
    // The pages are records from the load on, whether built or not.
    int error = 0;
    Control *c = FindStartedControl(panel, tabControl, &error);
    if (c == nullptr)
        return error;
    if (c->kind != KIND_TAB)
        return UI_ERR_TYPE;
    const auto &pages = FindPanel(FindPanel(panel)->top)->pages[tabControl];
    if (pageIndex < 0 || pageIndex >= int(pages.size()))
        return UI_ERR_ARGUMENT;
    *pageHandle = pages[pageIndex];
    return 0;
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
    QWidget *widget = nullptr;
    WithControl(panel, control, [&](Control *c) {
        widget = c->widget.data();
        return 0;
    });
    return widget;
}

QWidget *UiPanelWidget(int panel)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr)
        return nullptr;
    BuildAllParts(FindPanel(p->top));
    p = FindPanel(panel);
    return p == nullptr ? nullptr : p->widget.data();
}
