// The configuration history's costs, in a database of its own under a
// scratch folder (never the pilot's):
//   bench_history [ENTRIES]
//   - the window's thread's time to keep one entry (the call that the
//     features make; the worker does the writing): median, 99th
//     percentile and maximum of 2000 calls, target under 0.5 ms, and the
//     thread's own CPU time in them (a maximum above it is the processor
//     taken by another process);
//   - the time from that call until the entry is in the database, seen by
//     another connection polling it: median, 99th percentile and maximum
//     of 200 entries, target under 50 ms;
//   - with ENTRIES (10,000) entries of a pilot's mix and a full journal
//     (20,000 lines) kept: the database's
//     size on disk (target under 5 MB), the worker's opening of it with
//     its integrity check, and the window's thread listing all of them as
//     the history window shows them (median of 20, target well under
//     150 ms, the window's opening time);
//   - the history window with those entries: from the press of History…
//     until its list has been painted (each time in a freshly loaded
//     window, as the first opening of a run; target under 150 ms), and
//     its list scrolled from top to bottom, three rows and a page at a
//     time: every repaint of the rows (target under 16 ms); and its
//     journal's page shown, from the press of its tab until it is painted.
// Runs offscreen when no display is set.
#include "app/callbacks.h"
#include "app/history_window.h"
#include "app/panelset.h"
#include "files/history.h"
#include "files/history_store.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the calling thread, in ms: what the call itself cost, without
// the time another process held the processor.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))];
}

void Report(const char *what, const std::vector<double> &ms, double target)
{
    const double median = Percentile(ms, 0.5), p99 = Percentile(ms, 0.99);
    const double most = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    std::printf("  %-34s %9.4f %9.4f %9.4f   %s (target < %g ms)\n", what, median, p99, most,
                most < target ? "ok" : "OVER", target);
}

long long EntriesInDatabase(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM entry", -1, &statement, nullptr);
    long long count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// One entry of a pilot's mix, the n-th: reads and writes of three aircraft,
// settings files with their 272 bytes and path, the pages' edits,
// recordings.
void KeepMixedEntry(int n)
{
    uint8_t config[HISTORY_CONFIG_SIZE] = {3, 2};
    config[2] = uint8_t(n);
    config[3] = uint8_t(n >> 8);
    config[12] = uint8_t(n * 7);
    uint8_t reply[54] = {3, 2};
    std::copy(config, config + 26, reply);
    reply[26] = uint8_t(n % 3 + 1);  // the aircraft's first value
    uint8_t record[HISTORY_SETTINGS_SIZE] = {20};
    record[4] = uint8_t(n);
    const uint32_t info[4] = {uint32_t(n % 3 + 1), 3, 7, 42};
    const std::string path = "/home/pilot/Documents/tunes/quad-" + std::to_string(n % 50) + ".cfg";
    switch (n % 10) {
    case 0: case 1: case 2: case 3: HistoryRecordReply(reply, n % 4 == 3); break;
    case 4: case 5: case 6: HistoryRecordWrite(config, n % 20 != 5); break;
    case 7: HistoryRecordSettingsFile(n % 2 ? HISTORY_FILE_SAVED : HISTORY_FILE_LOADED, config,
                                      record, path.c_str());
        break;
    case 8: HistoryRecordPages(config, info); break;
    default: HistoryRecordRecording("/home/pilot/Documents/flight-20250501-140322.csv", config, info);
        break;
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/rotordesk-bench-history-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    setenv("ROTORDESK_DATA_DIR", folder, 1);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    UiTestEnable(1);
    LanguageSetting = LANGUAGE_ENGLISH;
    const std::string database = HistoryDatabasePath();

    StartHistory();
    if (!FlushHistoryStore(10000) || HistoryStoreStatusNow() != STORE_OPEN) {
        std::fprintf(stderr, "bench_history: the store did not open at %s\n", database.c_str());
        return 1;
    }
    std::printf("database %s\n", database.c_str());
    std::printf("  %-34s %9s %9s %9s   (ms)\n", "", "median", "p99", "max");

    // The window's thread keeping entries: the first (cold caches, first
    // allocations), then 2000 more.
    const Clock::time_point first = Clock::now();
    KeepMixedEntry(0);
    const double firstMs = MsSince(first);
    FlushHistoryStore(10000);
    std::vector<double> keep, keepCpu;
    for (int n = 1; n <= 2000; ++n) {
        const double cpu = ThreadCpuMs();
        const Clock::time_point start = Clock::now();
        KeepMixedEntry(n);
        keep.push_back(MsSince(start));
        keepCpu.push_back(ThreadCpuMs() - cpu);
        if (n % 50 == 49)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a pilot's pace
    }
    FlushHistoryStore(60000);
    Report("keep an entry (window's thread)", keep, 0.5);
    Report("  of it the thread's own CPU", keepCpu, 0.5);
    std::printf("  %-34s %9.4f ms; calls over 0.1 ms: %zu of 2000\n", "the first keep",
                firstMs,
                size_t(std::count_if(keep.begin(), keep.end(), [](double ms) { return ms > 0.1; })));

    // From the call to the entry in the database, 200 of them.
    sqlite3 *reader = nullptr;
    sqlite3_open_v2(database.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(reader, 1000);
    std::vector<double> stored;
    for (int n = 0; n < 200; ++n) {
        const long long before = EntriesInDatabase(reader);
        const Clock::time_point start = Clock::now();
        KeepMixedEntry(n);
        while (EntriesInDatabase(reader) <= before && MsSince(start) < 5000)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        stored.push_back(MsSince(start));
    }
    sqlite3_close(reader);
    Report("entry in the database", stored, 50);

    // A pilot's years: the database at `entries` entries.
    for (int n = int(ListHistoryEntries().size()); n < entries; ++n)
        KeepMixedEntry(n);
    // And a full journal of the link: writes and their acknowledgements.
    const uint8_t write[HISTORY_CONFIG_SIZE] = {3, 2, 0xD2, 0x05};
    for (int n = 0; n < HISTORY_JOURNAL_KEPT; ++n) {
        if (n % 2 == 0)
            HistoryJournalSent(5, write, HISTORY_CONFIG_SIZE);
        else
            HistoryJournalAcknowledged(5);
    }
    FlushHistoryStore(120000);
    ResetHistoryRecords();  // the store closes; a checkpoint folds in its journal
    uintmax_t bytes = 0;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        const uintmax_t size = std::filesystem::file_size(database + suffix, ignored);
        bytes += ignored ? 0 : size;
    }
    std::printf("  %-34s %9.2f MB for %d entries   %s (target < 5 MB)\n", "database size",
                double(bytes) / 1e6, entries, bytes < 5000000 ? "ok" : "OVER");

    std::vector<double> opening, listing;
    size_t listed = 0;
    for (int run = 0; run < 20; ++run) {
        ResetHistoryRecords();
        const Clock::time_point start = Clock::now();
        StartHistory();
        FlushHistoryStore(60000);
        ListHistoryEntries({.aircraft = 0});  // takes the worker's result over
        opening.push_back(MsSince(start));
        const Clock::time_point list = Clock::now();
        listed = ListHistoryEntries().size();
        listing.push_back(MsSince(list));
    }
    Report("open and check (worker)", opening, 1000);
    Report("list every entry (window's thread)", listing, 150);
    std::printf("  listed %zu entries\n", listed);

    // The window itself, opened with every entry, each time freshly loaded.
    std::vector<double> shown, repaints, journal;
    size_t rows = 0, journalRows = 0;
    for (int run = 0; run < 10; ++run) {
        if (LoadPanelSet() < 0) {
            std::fprintf(stderr, "bench_history: the panels do not load\n");
            return 1;
        }
        DisplayPanel(MAIN_PANEL);
        UiTestRunFor(50);
        ResetHistoryWindowRecords();
        const Clock::time_point start = Clock::now();
        UiTestClick(MAIN_PANEL, HISTORY_BUTTON);
        UiTestRunUntil([] { return UiTestTablePaintTimes(HISTORY_ENTRIES_PAGE, HISTORY_LIST).paints > 0; },
                       10000);
        shown.push_back(MsSince(start));
        rows = UiTestTableRows(HISTORY_ENTRIES_PAGE, HISTORY_LIST).size();
        if (run == 0) {
            // Scrolled through, as a pilot drags the scroll bar or turns
            // the wheel: every repaint of the rows on the way.
            for (int step : {3, 25}) {
                for (int top = 0; top < int(rows); top += step) {
                    const UiTestChartPaints before = UiTestTablePaintTimes(HISTORY_ENTRIES_PAGE, HISTORY_LIST);
                    UiTestScrollTable(HISTORY_ENTRIES_PAGE, HISTORY_LIST, top);
                    UiTestRunUntil([&] {
                        return UiTestTablePaintTimes(HISTORY_ENTRIES_PAGE, HISTORY_LIST).paints > before.paints;
                    }, 1000);
                    const UiTestChartPaints after = UiTestTablePaintTimes(HISTORY_ENTRIES_PAGE, HISTORY_LIST);
                    if (after.paints > before.paints)
                        repaints.push_back((after.totalMs - before.totalMs) / (after.paints - before.paints));
                    if (after.longestMs > before.longestMs)  // this step's longest paint
                        repaints.push_back(after.longestMs);
                }
            }
        }
        // The journal's page, listed when it is first shown.
        const Clock::time_point tab = Clock::now();
        UiTestShowTabPage(HISTORY_PANEL, HISTORY_TABS, HISTORY_JOURNAL_PAGE_INDEX);
        UiTestRunUntil([] { return UiTestTablePaintTimes(HISTORY_JOURNAL_PAGE, HISTORY_JOURNAL).paints > 0; },
                       10000);
        journal.push_back(MsSince(tab));
        journalRows = UiTestTableRows(HISTORY_JOURNAL_PAGE, HISTORY_JOURNAL).size();
        const PanelSet panels = CurrentPanelSet();
        DiscardAllBut(panels, PanelSet{});
        UiTestRunFor(20);
    }
    Report("history window shown (press to paint)", shown, 150);
    Report("a repaint of its list while scrolling", repaints, 16);
    Report("its journal's page shown", journal, 150);
    std::printf("  the window listed %zu entries and %zu journal lines; %zu repaints while "
                "scrolling\n",
                rows, journalRows, repaints.size());
    ResetHistoryRecords();
    std::filesystem::remove_all(folder);
    return 0;
}
