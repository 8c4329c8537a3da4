// Start-up of the program against a plain Qt window of the same size and
// widget count: the time from starting the process to the first painted
// window, and the peak memory (resident set) up to then.
//   bench_startup [RUNS]
// Needs a display (xvfb-run -a ./bench_startup).  Each run starts a fresh
// process of this executable in one of three roles and reads what it
// reports through a pipe:
//   program  ProgramMain, exactly as rotordesk-demo runs it (the same
//            libraries: the program's code over the simulated controller)
//   phases   the steps of ProgramMain one by one, each timed
//   plain    QApplication and one window of the program's size holding as
//            many plain widgets (labels, buttons, line edits) as the
//            program's main window has, in a grid; its labels and buttons
//            carry the texts the program's first window shows (Chinese on
//            a first start), bold where the program's are, so both draw
//            the same characters in the same faces
// A process reports when the first paint of a top-level window has been
// handled (the event loop's next turn after the first paint event) and its
// peak resident set at that moment, then exits.  RUNS (20 by default) runs
// of each, alternated; prints min / median / max.
#include "app/callbacks.h"
#include "app/shell.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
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

int reportFd = -1;
std::string phaseLog;  // "name=us " for the phases role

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

// With BENCH_STARTUP_TEXTS naming a file, the texts the window shows
// (labels, buttons, group and tab titles) are written to it, one a line,
// each after "1 " when it is drawn bold and "0 " when not.
void SaveTexts(QWidget *window, const char *path)
{
    std::ofstream out(path);
    auto put = [&](const QWidget *w, const QString &text) {
        if (!text.isEmpty())
            out << (w->font().bold() ? "1 " : "0 ") << text.simplified().toStdString() << "\n";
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
}

void Report(QWidget *window)
{
    if (std::getenv("BENCH_STARTUP_SMAPS") != nullptr)
        PrintResidentByMapping();
    if (const char *path = std::getenv("BENCH_STARTUP_TEXTS"); path != nullptr && window != nullptr)
        SaveTexts(window, path);
    int children = 0;
    if (window != nullptr)
        children = int(window->findChildren<QWidget *>().size());
    char line[512];
    const int n = std::snprintf(line, sizeof line, "paint=%lld rss=%ld widgets=%d w=%d h=%d %s\n",
                                (long long)NowUs(), PeakRssKib(), children,
                                window ? window->width() : 0, window ? window->height() : 0,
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

void WatchFirstPaint()
{
    if (reportFd >= 0)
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

int RunPlain(int argc, char *argv[], int width, int height, int widgets, const char *textFile)
{
    Phase("main");
    QApplication app(argc, argv);
    Phase("runtime");
    std::vector<std::pair<bool, QString>> texts;  // bold, text
    std::ifstream in(textFile);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 2)
            texts.push_back({line[0] == '1', QString::fromStdString(line.substr(2))});
    if (texts.empty())
        texts.push_back({false, QStringLiteral("Label")});
    QWidget window;
    window.resize(width, height);
    auto *grid = new QGridLayout(&window);
    // Each widget of the grid counts with the children Qt gives it (a line
    // edit has none of its own here), the layout's own none.
    for (int i = 0; i < widgets; i++) {
        QWidget *w = nullptr;
        const auto &[bold, text] = texts[size_t(i) % texts.size()];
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
        grid->addWidget(w, i / 12, i % 12);
    }
    Phase("panels");
    window.show();
    Phase("shown");
    return app.exec();
}

// ---- the parent's side -----------------------------------------------------

struct Sample {
    double paintMs = 0;
    long rssKib = 0;
    int widgets = 0, width = 0, height = 0;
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
    long long paint = 0, rss = 0, widgets = 0, w = 0, h = 0;
    if (!Field(line, "paint", &paint))
        return false;
    Field(line, "rss", &rss);
    Field(line, "widgets", &widgets);
    Field(line, "w", &w);
    Field(line, "h", &h);
    sample->paintMs = double(paint - start) / 1000.0;
    sample->rssKib = std::max<long>(long(rss), usage.ru_maxrss);
    sample->widgets = int(widgets);
    sample->width = int(w);
    sample->height = int(h);
    for (const char *phase : {"main", "runtime", "preference", "panels", "shown"}) {
        long long at = 0;
        if (Field(line, phase, &at))
            sample->phases.push_back({phase, double(at - start) / 1000.0});
    }
    return true;
}

void Print(const char *name, std::vector<Sample> samples)
{
    if (samples.empty()) {
        std::printf("%-8s no run reported a paint\n", name);
        return;
    }
    std::vector<double> ms;
    std::vector<long> rss;
    for (const Sample &s : samples) {
        ms.push_back(s.paintMs);
        rss.push_back(s.rssKib);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(rss.begin(), rss.end());
    std::printf("%-8s %4zu %8.1f %8.1f %8.1f %9.1f %9.1f %9.1f\n", name, ms.size(), ms.front(),
                ms[ms.size() / 2], ms.back(), rss.front() / 1024.0, rss[rss.size() / 2] / 1024.0,
                rss.back() / 1024.0);
}

// Median time from the start of the process to the end of each step.
void PrintSteps(const char *name, const std::vector<Sample> &samples)
{
    if (samples.empty() || samples[0].phases.empty())
        return;
    std::printf("%s's steps, median ms from the start of the process to the end of the step:\n", name);
    const char *meaning[] = {"reached main", "runtime / QApplication made", "language preference read",
                             "panels / widgets made", "window shown"};
    for (size_t p = 0; p < samples[0].phases.size(); p++) {
        std::vector<double> at;
        for (const Sample &s : samples)
            if (p < s.phases.size())
                at.push_back(s.phases[p].second);
        std::sort(at.begin(), at.end());
        const std::string &step = samples[0].phases[p].first;
        const char *what = step.c_str();
        for (size_t k = 0; k < 5; k++)
            if (step == (const char *[]){"main", "runtime", "preference", "panels", "shown"}[k])
                what = meaning[k];
        std::printf("  %-30s %8.1f\n", what, at[at.size() / 2]);
    }
    std::vector<double> paint;
    for (const Sample &s : samples)
        paint.push_back(s.paintMs);
    std::sort(paint.begin(), paint.end());
    std::printf("  %-30s %8.1f\n", "first paint handled", paint[paint.size() / 2]);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (const char *fd = std::getenv("BENCH_STARTUP_FD"); fd != nullptr && argc > 1) {
        reportFd = std::atoi(fd);
        unsetenv("BENCH_STARTUP_FD");
        if (std::strcmp(argv[1], "program") == 0)
            return ProgramMain(1, argv);
        if (std::strcmp(argv[1], "phases") == 0)
            return RunPhases(argv);
        if (std::strcmp(argv[1], "plain") == 0 && argc > 5)
            return RunPlain(1, argv, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
        return 2;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_startup needs a display: xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    // This process stays connected to the display while it measures, as the
    // other clients of a desktop do: an X server whose last client leaves
    // resets itself (xvfb-run's Xvfb does), and the program's display check
    // is a client that leaves, so without another one each start would wait
    // for a server reset.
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
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';

    // A first run tells the window's size, widget count and texts.
    const std::string textFile = std::string(home) + "/texts";
    setenv("BENCH_STARTUP_TEXTS", textFile.c_str(), 1);
    Sample shape;
    if (!RunChild(self, {"program"}, &shape)) {
        std::fprintf(stderr, "the program reported no paint\n");
        return 1;
    }
    unsetenv("BENCH_STARTUP_TEXTS");
    const std::vector<std::string> plainArgs = {"plain", std::to_string(shape.width), std::to_string(shape.height),
                                                std::to_string(shape.widgets), textFile};
    std::vector<Sample> program, plain, phases;  // phases: the program's steps
    for (int i = 0; i < runs; i++) {
        Sample a, b, c;
        if (RunChild(self, {"program"}, &a))
            program.push_back(a);
        if (RunChild(self, plainArgs, &b))
            plain.push_back(b);
        if (RunChild(self, {"phases"}, &c))
            phases.push_back(c);
    }
    std::printf("window %dx%d with %d widgets; %d runs each\n", shape.width, shape.height, shape.widgets,
                runs);
    std::printf("%-8s %4s %8s %8s %8s %9s %9s %9s\n", "", "runs", "min ms", "median", "max", "min MiB",
                "median", "max");
    Print("program", program);
    Print("plain", plain);
    PrintSteps("program", phases);
    PrintSteps("plain", plain);
    unlink(textFile.c_str());
    rmdir(home);
    XCloseDisplay(display);
    return 0;
}
