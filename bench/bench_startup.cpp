// Start-up of the program against a plain Qt window of the same size and
// widget count: the time from starting the process to its first painted
// window, and the process's peak memory (resident set) up to then.  Each
// process ends once its first paint has been handled, so whole processes
// can be timed from outside as well as here.
//
//   bench_startup [RUNS]       RUNS pairs (20 by default), program and
//                              plain in turn, each a fresh process of this
//                              executable; prints min / median / max of
//                              each and the median of the pairs' ratios
//   bench_startup shape FILE   the program's main window as a whole (every
//                              page built): its size, widget count and the
//                              texts it shows, written to FILE for `plain`
//   bench_startup program      ProgramMain, exactly as rotordesk-demo runs
//                              it (the same libraries: the program's code
//                              over the simulated controller)
//   bench_startup plain FILE   QApplication and one window of the program's
//                              size holding as many plain widgets (a group
//                              box for each group the program shows, then
//                              labels, buttons, line edits) as the program's
//                              main window has, in a grid in a scroll area
//                              (the window keeps the program's size,
//                              whatever the grid's own); its groups, labels
//                              and buttons carry the texts the program's
//                              first window shows (Chinese on a first
//                              start), bold where the program's are, and a
//                              group's title drawn by the style as the
//                              program's are, so both draw the same
//                              characters in the same faces
//   bench_startup phases       the steps of ProgramMain one by one, timed
//
// Needs a display whose server does not reset when its last client leaves
// (xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ./bench_startup).  The
// program, phases and shape roles start as on a first start (Chinese, no
// preference file) unless ROTORDESK_CONFIG_DIR names a folder.  To time
// the two roles as whole processes with another tool, in pairs:
//   bench_startup shape /tmp/shape
//   /usr/bin/time -v bench_startup program; /usr/bin/time -v bench_startup plain /tmp/shape
#include "app/callbacks.h"
#include "app/shell.h"
#include "ui/panels.h"
#include "ui/seam_hooks.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t NowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Peak resident set of this process so far, KiB.
long PeakRssKib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// ---- the child's side ------------------------------------------------------

int reportFd = -1;       // the parent's pipe; -1 when run alone
std::string phaseLog;    // "name=us " for the phases role
const char *shapeFile = nullptr;  // the shape role's output

void Phase(const char *name)
{
    phaseLog += std::string(name) + "=" + std::to_string(NowUs()) + " ";
}

// With BENCH_STARTUP_SMAPS set, the resident memory by mapping (the heap,
// each library, each font file) goes to stderr, largest first.
void PrintResidentByMapping()
{
    std::ifstream smaps("/proc/self/smaps");
    std::vector<std::pair<long, std::string>> byName;
    std::string name;
    for (std::string line; std::getline(smaps, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
            const size_t path = line.find('/');
            const size_t bracket = line.find('[');
            name = path != std::string::npos ? line.substr(path)
                   : bracket != std::string::npos ? line.substr(bracket) : "[anonymous]";
        } else if (line.rfind("Rss:", 0) == 0) {
            const long kib = std::atol(line.c_str() + 4);
            auto it = std::find_if(byName.begin(), byName.end(), [&](const auto &e) { return e.second == name; });
            if (it == byName.end())
                byName.push_back({kib, name});
            else
                it->first += kib;
        }
    }
    std::sort(byName.rbegin(), byName.rend());
    for (size_t i = 0; i < byName.size() && i < 25; i++)
        std::fprintf(stderr, "%8ld KiB  %s\n", byName[i].first, byName[i].second.c_str());
}

// The window's shape for the plain role: "width height widgets" on the
// first line, the faces of the window's font (the panels' in their
// language) after "f ", then the texts it shows (labels, buttons, group
// and tab titles), one a line, each after "1 " when it is drawn bold,
// "0 " when not, and "g " for the title of a group.  The widgets are
// counted with every page built; the texts are those of the page shown.
bool SaveShape(QWidget *window, const char *path)
{
    std::ofstream out(path);
    out << window->width() << " " << window->height() << " " << window->findChildren<QWidget *>().size()
        << "\n";
    out << "f " << window->font().families().join(QLatin1Char(',')).toStdString() << "\n";
    auto put = [&](const QWidget *w, const QString &text) {
        if (!text.isEmpty())
            out << (qobject_cast<const QGroupBox *>(w) ? "g " : w->font().bold() ? "1 " : "0 ")
                << text.simplified().toStdString() << "\n";
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            put(w, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            put(w, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            put(w, group->title());
        else if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); i++)
                put(w, tabs->tabText(i));
    }
    out.close();
    return bool(out);
}

// Ends the process once its first paint has been handled: a line to the
// parent (when there is one), the shape file (the shape role), then _exit,
// so that nothing after the first paint counts.
void Report(QWidget *window)
{
    const int64_t painted = NowUs();
    const long peak = PeakRssKib();
    if (std::getenv("BENCH_STARTUP_SMAPS") != nullptr)
        PrintResidentByMapping();
    if (shapeFile != nullptr) {
        // The whole main window, every page of it, whatever was built so far.
        QWidget *whole = UiPanelWidget(MAIN_PANEL);
        if (whole == nullptr || !SaveShape(whole, shapeFile)) {
            std::fprintf(stderr, "bench_startup: cannot write %s\n", shapeFile);
            _exit(4);
        }
    }
    char line[512];
    const int n = std::snprintf(line, sizeof line, "paint=%lld rss=%ld w=%d h=%d %s\n", (long long)painted,
                                peak, window ? window->width() : 0, window ? window->height() : 0,
                                phaseLog.c_str());
    if (reportFd >= 0 && write(reportFd, line, size_t(n)) < 0)
        _exit(3);
    _exit(0);
}

// Waits for the first paint of a top-level window; reports once that paint
// has been handled.
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            seen = true;
            QWidget *window = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, [window] { Report(window); });
        }
        return false;
    }
    bool seen = false;
};

bool watchPaint = false;  // set by main for every child role

void WatchFirstPaint()
{
    if (watchPaint)
        qApp->installEventFilter(new FirstPaint);
}
Q_COREAPP_STARTUP_FUNCTION(WatchFirstPaint)

int RunPhases(char *argv[])
{
    Phase("main");
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    Phase("runtime");
    LanguageSetting = SoftwareConfigCheck() == LANGUAGE_ENGLISH ? LANGUAGE_ENGLISH : LANGUAGE_CHINESE;
    Phase("preference");
    if (LoadPanelSet() < 0)
        return 1;
    Phase("panels");
    DisplayPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    Phase("shown");
    RunUserInterface();
    return 0;
}

struct Shape {
    int width = 0, height = 0, widgets = 0;
    QStringList faces;                            // of the window's font
    std::vector<QString> groups;                  // the titles of the groups
    std::vector<std::pair<bool, QString>> texts;  // bold, text
};

bool ReadShape(const char *path, Shape *shape)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "%d %d %d", &shape->width, &shape->height, &shape->widgets) != 3 ||
        shape->width <= 0 || shape->height <= 0 || shape->widgets <= 0)
        return false;
    while (std::getline(in, line)) {
        if (line.size() <= 2)
            continue;
        const QString text = QString::fromStdString(line.substr(2));
        if (line[0] == 'f')
            shape->faces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (line[0] == 'g')
            shape->groups.push_back(text);
        else
            shape->texts.push_back({line[0] == '1', text});
    }
    if (shape->texts.empty())
        shape->texts.push_back({false, QStringLiteral("Label")});
    return true;
}

int RunPlain(int argc, char *argv[], const char *shapePath)
{
    Phase("main");
    Shape shape;
    if (!ReadShape(shapePath, &shape)) {
        std::fprintf(stderr, "bench_startup: %s holds no shape (bench_startup shape FILE makes one)\n",
                     shapePath);
        return 2;
    }
    QApplication app(argc, argv);
    Phase("runtime");
    QWidget window;
    window.resize(shape.width, shape.height);
    if (!shape.faces.isEmpty()) {
        QFont font = window.font();
        font.setFamilies(shape.faces);
        window.setFont(font);
    }
    auto *windowLayout = new QVBoxLayout(&window);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    windowLayout->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *grid = new QGridLayout(content);
    // The scroll area's own widgets count among the window's, and so do
    // the groups.
    for (size_t i = 0; i < shape.groups.size(); i++)
        grid->addWidget(new QGroupBox(shape.groups[i]), int(i / 12), int(i % 12));
    const int firstRow = int((shape.groups.size() + 11) / 12);
    const int own = int(window.findChildren<QWidget *>().size());
    for (int i = 0; i < shape.widgets - own; i++) {
        QWidget *w = nullptr;
        const auto &[bold, text] = shape.texts[size_t(i) % shape.texts.size()];
        switch (i % 3) {
        case 0: w = new QLabel(text); break;
        case 1: w = new QPushButton(text); break;
        default: w = new QLineEdit(QStringLiteral("%1.0").arg(i)); break;
        }
        if (bold && i % 3 != 2) {
            QFont font = w->font();
            font.setBold(true);
            w->setFont(font);
        }
        grid->addWidget(w, firstRow + i / 12, i % 12);
    }
    Phase("panels");
    window.show();
    Phase("shown");
    return app.exec();
}

// ---- the parent's side -----------------------------------------------------

struct Sample {
    double paintMs = 0;  // process start to its first paint handled
    double endMs = 0;    // process start to its end (reaped)
    long rssKib = 0;     // peak resident set of the whole process
    int width = 0, height = 0;
    std::vector<std::pair<std::string, double>> phases;  // ms from the start
};

bool Field(const std::string &line, const std::string &key, long long *value)
{
    const size_t at = line.find(key + "=");
    if (at == std::string::npos)
        return false;
    *value = std::atoll(line.c_str() + at + key.size() + 1);
    return true;
}

bool RunChild(const char *self, const std::vector<std::string> &args, Sample *sample)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const int64_t start = NowUs();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        setenv("BENCH_STARTUP_FD", std::to_string(ends[1]).c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(self));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string line;
    char buffer[1024];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        line.append(buffer, size_t(n));
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const int64_t end = NowUs();
    long long paint = 0, rss = 0, w = 0, h = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !Field(line, "paint", &paint))
        return false;
    Field(line, "rss", &rss);
    Field(line, "w", &w);
    Field(line, "h", &h);
    sample->paintMs = double(paint - start) / 1000.0;
    sample->endMs = double(end - start) / 1000.0;
    sample->rssKib = std::max<long>(long(rss), usage.ru_maxrss);
    sample->width = int(w);
    sample->height = int(h);
    for (const char *phase : {"main", "runtime", "preference", "panels", "shown"}) {
        long long at = 0;
        if (Field(line, phase, &at))
            sample->phases.push_back({phase, double(at - start) / 1000.0});
    }
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRow(const char *name, const char *what, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("%-8s %-22s %9.1f %9.1f %9.1f\n", name, what, values.front(), values[values.size() / 2],
                values.back());
}

// Median time from the start of the process to the end of each step.
void PrintSteps(const char *name, const std::vector<Sample> &samples)
{
    if (samples.empty() || samples[0].phases.empty())
        return;
    std::printf("%s's steps, median ms from the start of the process to the end of the step:\n", name);
    const char *steps[] = {"main", "runtime", "preference", "panels", "shown"};
    const char *meaning[] = {"reached main", "runtime / QApplication made", "language preference read",
                             "panels / widgets made", "window shown"};
    for (size_t p = 0; p < samples[0].phases.size(); p++) {
        std::vector<double> at;
        for (const Sample &s : samples)
            if (p < s.phases.size())
                at.push_back(s.phases[p].second);
        const std::string &step = samples[0].phases[p].first;
        const char *what = step.c_str();
        for (size_t k = 0; k < std::size(steps); k++)
            if (step == steps[k])
                what = meaning[k];
        std::printf("  %-30s %8.1f\n", what, Median(at));
    }
    std::vector<double> paint;
    for (const Sample &s : samples)
        paint.push_back(s.paintMs);
    std::printf("  %-30s %8.1f\n", "first paint handled", Median(paint));
}

int Measure(int runs, const char *self)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_startup needs a display: xvfb-run -a -s -noreset %s\n", self);
        return 2;
    }
    // This process stays connected to the display while it measures, as the
    // other clients of a desktop do: an X server whose last client leaves
    // resets itself (xvfb-run's Xvfb does unless told -noreset), and then
    // each start would wait for the reset.
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    // An empty preference folder, as on a first start.
    char home[] = "/tmp/bench_startup_XXXXXX";
    if (mkdtemp(home) == nullptr)
        return 1;
    setenv("ROTORDESK_CONFIG_DIR", home, 1);

    const std::string shapeFile = std::string(home) + "/shape";
    Sample shape;
    if (!RunChild(self, {"shape", shapeFile}, &shape)) {
        std::fprintf(stderr, "the program reported no paint\n");
        return 1;
    }
    Shape plainShape;
    ReadShape(shapeFile.c_str(), &plainShape);
    std::vector<Sample> program, plain, phases;
    std::vector<double> timeRatio, endRatio, memoryRatio;  // program / plain, pair by pair
    for (int i = 0; i < runs; i++) {
        Sample a, b, c;
        const bool ranA = RunChild(self, {"program"}, &a);
        const bool ranB = RunChild(self, {"plain", shapeFile}, &b);
        if (ranA)
            program.push_back(a);
        if (ranB)
            plain.push_back(b);
        if (ranA && ranB) {
            timeRatio.push_back(a.paintMs / b.paintMs);
            endRatio.push_back(a.endMs / b.endMs);
            memoryRatio.push_back(double(a.rssKib) / double(b.rssKib));
        }
        if (RunChild(self, {"phases"}, &c))
            phases.push_back(c);
    }
    const int plainWidth = plain.empty() ? 0 : plain[0].width, plainHeight = plain.empty() ? 0 : plain[0].height;
    std::printf("program's window %dx%d with %d widgets; plain window %dx%d; %d pairs\n", shape.width,
                shape.height, plainShape.widgets, plainWidth, plainHeight, runs);
    std::printf("%-8s %-22s %9s %9s %9s\n", "", "", "min", "median", "max");
    auto rows = [](const char *name, const std::vector<Sample> &samples) {
        std::vector<double> paint, end, rss;
        for (const Sample &s : samples) {
            paint.push_back(s.paintMs);
            end.push_back(s.endMs);
            rss.push_back(double(s.rssKib) / 1024.0);
        }
        PrintRow(name, "first paint, ms", paint);
        PrintRow(name, "whole process, ms", end);
        PrintRow(name, "peak memory, MiB", rss);
    };
    rows("program", program);
    rows("plain", plain);
    std::printf("program / plain, median of the pairs: first paint %.2fx, whole process %.2fx, "
                "peak memory %.2fx (%zu pairs)\n",
                Median(timeRatio), Median(endRatio), Median(memoryRatio), timeRatio.size());
    PrintSteps("program", phases);
    PrintSteps("plain", plain);
    unlink(shapeFile.c_str());
    rmdir(home);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    const char *role = argc > 1 ? argv[1] : "";
    const bool child = std::strcmp(role, "program") == 0 || std::strcmp(role, "phases") == 0 ||
                       std::strcmp(role, "shape") == 0 || std::strcmp(role, "plain") == 0;
    if (!child) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        self[n] = '\0';
        return Measure(argc > 1 ? std::atoi(argv[1]) : 20, self);
    }
    watchPaint = true;
    if (const char *fd = std::getenv("BENCH_STARTUP_FD"); fd != nullptr) {
        reportFd = std::atoi(fd);
        unsetenv("BENCH_STARTUP_FD");
    }
    // A first start: no preference file, the Chinese panels.
    if (const char *dir = std::getenv("ROTORDESK_CONFIG_DIR"); dir == nullptr || *dir == '\0')
        setenv("ROTORDESK_CONFIG_DIR", "/nonexistent/bench_startup", 1);
    if (std::strcmp(role, "plain") == 0) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: bench_startup plain SHAPE_FILE\n");
            return 2;
        }
        return RunPlain(1, argv, argv[2]);
    }
    if (std::strcmp(role, "phases") == 0)
        return RunPhases(argv);
    if (std::strcmp(role, "shape") == 0) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: bench_startup shape FILE\n");
            return 2;
        }
        shapeFile = argv[2];
    }
    char *programArgv[] = {argv[0], nullptr};
    return ProgramMain(1, programArgv);
}
