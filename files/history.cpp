// The configuration history in memory: what the features tell it, what the
// window lists, and the hand-over to and from the store; see history.h.
#include "files/history.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "link/protocol.h"
#include "params/config.h"
#include "params/pagevalues.h"
#include "ui/ui.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

#ifndef ROTORDESK_VERSION
#define ROTORDESK_VERSION "unknown"
#endif

// Keeps configurations and controller traffic in memory and passes each change on to the store.
// The recording functions build an entry and give it to Keep; journal lines go through
// KeepJournalLine. Both call Absorb first, as do the listing and editing functions: it starts the
// store and, once the worker has a result, puts the stored rows ahead of those gathered meanwhile.
// The worker's callbacks only post calls to the window's thread, where messages are shown.
HistoryRecord History;

namespace {

// The texts of the list and the journal, by language.
struct HistoryTexts {
    const char *kinds[HISTORY_KIND_COUNT];
    const char *unconfirmedWrite;
    const char *noAircraft;
    const char *readRequest, *write, *factoryWrite, *restart, *command;  // command: %u
    const char *calibrations[7];  // by calibration code; others: calibration %u
    const char *calibration;
    const char *acknowledged[7];  // by acknowledged code; others: ack %u
    const char *acknowledgement;
};

// The kinds stand in the order of HistoryKind, whose value HistoryKindText uses as the index. A
// new kind needs its text at the same position in both tables; left out at the end, it would be a
// null pointer.
const HistoryTexts ENGLISH_TEXTS = {
    {"Read", "Verify", "Write", "Factory reset", "File loaded", "File saved", "Unwritten edits",
     "Recording started", "Text loaded"},
    "Write (not confirmed)",
    "No aircraft",
    "Configuration request",
    "Configuration write",
    "Factory settings write",
    "Restart",
    "Command %u",
    {nullptr, "Compass calibration", nullptr, nullptr, "Stick-range calibration",
     "Channel-reverse calibration", "Stick-centre calibration"},
    "Calibration %u",
    {nullptr, nullptr, nullptr, nullptr, "Calibration acknowledged", "Write acknowledged",
     "Restart acknowledged"},
    "Acknowledgement of %u",
};

const HistoryTexts CHINESE_TEXTS = {
    {"读取", "校验", "写入", "恢复出厂设置", "载入文件", "保存文件", "未写入的修改", "开始记录",
     "载入文本"},
    "写入（未确认）",
    "无飞行器",
    "参数读取请求",
    "写入参数",
    "写入出厂设置",
    "重启",
    "命令 %u",
    {nullptr, "指南针校准", nullptr, nullptr, "摇杆行程校准", "通道反向校准", "摇杆中位校准"},
    "校准 %u",
    {nullptr, nullptr, nullptr, nullptr, "校准已确认", "写入已确认", "重启已确认"},
    "命令 %u 已确认",
};

const HistoryTexts &Texts()
{
    return LanguageSetting == LANGUAGE_ENGLISH ? ENGLISH_TEXTS : CHINESE_TEXTS;
}

// The opaque block in the configuration write.
constexpr size_t OPAQUE_OFFSET = FindField(CONFIG_WRITE_FIELDS, "opaqueBytes").offset;

// What the worker's result brought that the window's thread has yet to
// show: its message.
struct PendingNotice {
    // True means nothing to tell, so TakeHistoryStoreResult stays silent until Absorb has filled
    // the notice.
    bool shown = true;
    HistoryStoreStatus status = STORE_NOT_STARTED;
    std::string details;
};
// Absorb fills this but shows nothing itself, so a listing or recording call that happens to take
// the result first opens no message box in the middle of its work.
PendingNotice Notice;

int64_t NowUtcMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Runs on the worker: the window's thread takes the result on its next
// turn.
void ResultReady(void)
{
    PostToWindowThread(TakeHistoryStoreResult);
}

// On the window's thread: the one message of writes that wait, unless
// they went in meanwhile.
void ShowWriteFault(void)
{
    std::string reason;
    if (HistoryStoreWriteFault(&reason))
        ShowMessageWithDetails(MSG_HISTORY_NOT_WRITTEN, reason);
}

// Runs on the worker when writes begin to wait.
void WritesWait(void)
{
    PostToWindowThread(ShowWriteFault);
}

// Starts the store on first use (unless `start` is false), takes over what
// it handed back.
void Absorb(bool start = true)
{
    if (start)
        StartHistory();
    // StartHistory sets STORE_OPENING and the taken result replaces it, so later calls pass
    // straight through here.
    if (History.status != STORE_OPENING)
        return;
    HistoryStoreResult result;
    if (!HistoryStoreTakeResult(&result))
        return;
    History.status = result.status;
    // The database's aircraft come first; those met since start follow,
    // matched by their values.
    std::vector<HistoryAircraft> aircraft = std::move(result.aircraft);
    // From the number an aircraft got in memory to its final one. With three stored aircraft, and
    // two met since start of which the first equals stored 3, this becomes 1 to 3 and 2 to 4.
    std::unordered_map<int64_t, int64_t> renumbered;
    for (const HistoryAircraft &met : History.aircraft) {
        int64_t id = 0;
        for (const HistoryAircraft &known : aircraft)
            if (std::memcmp(known.info, met.info, sizeof met.info) == 0)
                id = known.id;
        if (id == 0) {
            HistoryAircraft added = met;
            // An id is the position in the list plus one. Name look-ups index the vector by id -
            // 1, so this must hold for the stored aircraft as well as the added ones.
            added.id = id = int64_t(aircraft.size()) + 1;
            aircraft.push_back(added);
        } else if (!met.name.empty()) {
            // A name given since start replaces the stored one.
            aircraft[size_t(id - 1)].name = met.name;
        }
        renumbered[met.id] = id;
    }
    for (HistoryEntry &entry : History.entries)
        if (entry.aircraft != 0)
            entry.aircraft = renumbered[entry.aircraft];
    History.aircraft = std::move(aircraft);
    // Walking backwards while pushing to the front keeps the oldest first: stored A, B before a
    // new C are pushed as B, then A, giving A, B, C.
    for (auto entry = result.entries.rbegin(); entry != result.entries.rend(); ++entry)
        History.entries.push_front(std::move(*entry));
    for (auto line = result.journal.rbegin(); line != result.journal.rend(); ++line)
        History.journal.push_front(std::move(*line));
    // The oldest lines go first, so those of this run outlast the stored ones.
    while (History.journal.size() > HISTORY_JOURNAL_KEPT)
        History.journal.pop_front();
    History.generation++;
    History.entriesGeneration++;
    History.journalGeneration++;
    if (result.status == STORE_REPLACED || result.status == STORE_OFF) {
        Notice.shown = false;
        Notice.status = result.status;
        Notice.details = result.status == STORE_REPLACED ? result.damagedPath : result.reason;
    }
}

// The id of the aircraft of these values, added when new.
int64_t AircraftOf(const uint32_t info[HISTORY_INFO_COUNT])
{
    // All four values must match; controllers that report the same four count as one aircraft.
    for (const HistoryAircraft &known : History.aircraft)
        if (std::memcmp(known.info, info, sizeof known.info) == 0)
            return known.id;
    HistoryAircraft added;
    added.id = int64_t(History.aircraft.size()) + 1;
    std::memcpy(added.info, info, sizeof added.info);
    History.aircraft.push_back(added);
    return added.id;
}

// Keeps `entry` (its time, id and version given here) in memory and hands
// it to the store; `aircraftInfo` nullptr for no aircraft.
void Keep(HistoryEntry entry, const uint32_t *aircraftInfo)
{
    // Must precede AircraftOf: a merge after the number was given would renumber the entries in
    // History but not this one, which is not in there yet.
    Absorb();
    entry.id = NextHistoryEntryId();
    entry.timeMs = NowUtcMs();
    entry.version = ROTORDESK_VERSION;
    entry.aircraft = aircraftInfo != nullptr ? AircraftOf(aircraftInfo) : 0;
    // The store gets the information values as well, because entry.aircraft may still be a number
    // that the merge will change. The call comes before the move below empties the entry.
    StoreEntry(entry, aircraftInfo);
    History.entries.push_back(std::move(entry));
    History.generation++;
    History.entriesGeneration++;
}

HistoryEntry EntryOf(HistoryKind kind, const uint8_t *config, const uint32_t *info)
{
    HistoryEntry entry;
    entry.kind = kind;
    // Without a configuration the entry is still listed, but it is not compared with its
    // neighbours.
    entry.hasConfig = config != nullptr;
    if (config != nullptr)
        std::memcpy(entry.config, config, HISTORY_CONFIG_SIZE);
    if (info != nullptr)
        std::memcpy(entry.info, info, sizeof entry.info);
    return entry;
}

const uint32_t *IdentifiedController()
{
    // Null until a reply has identified the controller and again after HistoryControllerGone; a
    // write recorded in that state is kept under no aircraft.
    return History.controllerIdentified == 1 ? History.controllerInfo : nullptr;
}

void KeepJournalLine(HistoryJournalLine line)
{
    Absorb();
    line.timeMs = NowUtcMs();
    StoreJournalLine(line);
    History.journal.push_back(std::move(line));
    // One line was added and Absorb trims its own merge, so dropping a single line is enough. This
    // shortens only the list in memory.
    if (History.journal.size() > HISTORY_JOURNAL_KEPT)
        History.journal.pop_front();
    History.generation++;
    History.journalGeneration++;
}

// Settings of the page-value table in which two entries differ.
int Differences(const HistoryEntry &a, const HistoryEntry &b)
{
    const ConfigRecord first = UnpackHistoryConfig(a.config, a.info);
    const ConfigRecord second = UnpackHistoryConfig(b.config, b.info);
    int count = 0;
    // Only selection, numeric and whole-number rows count, so a result of 0 does not prove that
    // the two configurations are the same byte for byte.
    for (const PageValue &row : PAGE_VALUES)
        if ((row.kind == VALUE_SELECTION || row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE) &&
            ConfigFieldBits(row, first) != ConfigFieldBits(row, second))
            ++count;
    return count;
}

// "05 00": the bytes in hex, a space between.  Written digit by digit: the
// journal's 20,000 lines are listed whenever the window shows them.
std::string Hex(const std::vector<uint8_t> &bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    // Three characters a byte less the last space: two bytes give 5. Empty input needs its own
    // case, as 0 * 3 - 1 would wrap to a huge size.
    std::string text(bytes.empty() ? 0 : bytes.size() * 3 - 1, ' ');
    for (size_t k = 0; k < bytes.size(); ++k) {
        // Only the two digits are written; the third character of each group keeps the space it
        // was filled with.
        text[3 * k] = DIGITS[bytes[k] >> 4];
        text[3 * k + 1] = DIGITS[bytes[k] & 0xF];
    }
    return text;
}

// What a journal line is, in words.
std::string JournalWhat(const HistoryJournalLine &line)
{
    const HistoryTexts &texts = Texts();
    char text[96];
    // An empty payload reads as 0, so a calibration line without bytes becomes "Calibration 0"
    // instead of reading past the end.
    const unsigned first = line.payload.empty() ? 0u : line.payload[0];
    if (line.direction == JOURNAL_ACKNOWLEDGED) {
        // For an acknowledgement, command holds the acknowledged code. The bound protects the
        // seven-element table; codes beyond it or without words of their own get the numbered
        // text, as in "Acknowledgement of 9".
        if (line.command < 7 && texts.acknowledged[line.command] != nullptr)
            return texts.acknowledged[line.command];
        std::snprintf(text, sizeof text, texts.acknowledgement, unsigned(line.command));
        return text;
    }
    switch (line.command) {
    case COMMAND_REQUEST:
        if (first == REQUEST_CONFIG)
            return texts.readRequest;
        // Any other request falls through to the numbered command text at the end.
        break;
    case COMMAND_CALIBRATION:
        if (first < 7 && texts.calibrations[first] != nullptr)
            return texts.calibrations[first];
        std::snprintf(text, sizeof text, texts.calibration, first);
        return text;
    case COMMAND_CONFIG: {
        // The ordinary write clears the opaque block; only the factory
        // write carries one.
        bool opaque = false;
        // A payload that ends before the block never enters the loop and is described as an
        // ordinary write.
        for (size_t k = OPAQUE_OFFSET; k < line.payload.size(); ++k)
            opaque = opaque || line.payload[k] != 0;
        return opaque ? texts.factoryWrite : texts.write;
    }
    case COMMAND_RESET:
        return texts.restart;
    default:
        break;
    }
    std::snprintf(text, sizeof text, texts.command, unsigned(line.command));
    return text;
}

}  // namespace

void ResetHistoryRecords(void)
{
    // The store is stopped before the records are cleared. A result call already posted by then
    // still runs later, which is why it uses Absorb(false) and cannot start the store again.
    StopHistoryStoreWaiting(HISTORY_BUSY_WAIT_MS * 3);
    History = HistoryRecord{};
    Notice = PendingNotice{};
}

void StartHistory(void)
{
    if (History.started == 1)
        return;
    History.started = 1;
    // Set before the worker starts, because Absorb takes a result only while the status reads
    // STORE_OPENING.
    History.status = STORE_OPENING;
    StartHistoryStore(ResultReady, WritesWait);
}

void TakeHistoryStoreResult(void)
{
    Absorb(false);  // a call posted before a reset finds nothing to take
    if (Notice.shown)
        return;
    // Marked before the message opens, so a further call while it is on the screen does not show
    // it twice.
    Notice.shown = true;
    ShowMessageWithDetails(Notice.status == STORE_REPLACED ? MSG_HISTORY_REPLACED : MSG_HISTORY_OFF,
                           Notice.details);
}

void HistoryRecordReply(const uint8_t payload[54], int verify)
{
    ConfigRecord reply{};
    UnpackConfigReply(payload, &reply);
    uint8_t config[HISTORY_CONFIG_SIZE];
    // Repacked into the layout of a write, so Differences can compare a read with a write. The
    // information values, which that layout lacks, are kept beside it in info.
    PackConfigWrite(reply, config);
    const uint32_t info[HISTORY_INFO_COUNT] = {reply.infoValue1, reply.infoValue2,
                                               reply.infoValue3, reply.infoValue4};
    // Verify replies identify the controller too. Writes, factory resets and recordings that
    // follow are kept under these values.
    History.controllerIdentified = 1;
    std::memcpy(History.controllerInfo, info, sizeof info);
    Keep(EntryOf(verify == 1 ? HISTORY_VERIFY : HISTORY_READ, config, info), info);
}

void HistoryRecordWrite(const uint8_t payload[HISTORY_CONFIG_SIZE], bool confirmed)
{
    HistoryEntry entry = EntryOf(HISTORY_WRITE, payload, IdentifiedController());
    // An unconfirmed write is listed with a text of its own.
    entry.confirmed = confirmed;
    Keep(std::move(entry), IdentifiedController());
}

void HistoryRecordFactoryReset(const uint8_t payload[HISTORY_CONFIG_SIZE])
{
    Keep(EntryOf(HISTORY_FACTORY, payload, IdentifiedController()), IdentifiedController());
}

void HistoryRecordSettingsFile(HistoryKind kind, const uint8_t config[HISTORY_CONFIG_SIZE],
                               const uint8_t record[HISTORY_SETTINGS_SIZE], const char *path)
{
    // The file's own information values, in its order 2, 3, 4, 1.
    uint32_t info[HISTORY_INFO_COUNT];
    for (int k = 0; k < HISTORY_INFO_COUNT; ++k) {
        // Value 1 lies last in the file: k = 0 reads at 240 + 4 * 3 = 252, k = 1 at 240, k = 2 at
        // 244 and k = 3 at 248, each with its low byte first.
        const uint8_t *at = record + 240 + 4 * ((k + 3) % 4);
        info[k] = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                  uint32_t(at[3]) << 24;
    }
    HistoryEntry entry = EntryOf(kind, config, info);
    entry.settings.assign(record, record + HISTORY_SETTINGS_SIZE);
    entry.path = path != nullptr ? path : "";
    // Null although the file has information values: they stay in the entry, but opening a file
    // neither adds an aircraft nor puts the entry under one.
    Keep(std::move(entry), nullptr);
}

void HistoryRecordTextLoaded(const uint8_t config[HISTORY_CONFIG_SIZE],
                             const uint32_t info[HISTORY_INFO_COUNT], const char *path)
{
    HistoryEntry entry = EntryOf(HISTORY_TEXT_LOADED, config, info);
    entry.path = path != nullptr ? path : "";
    // As with a settings file, the values in the text do not assign the entry to an aircraft.
    Keep(std::move(entry), nullptr);
}

void HistoryRecordPages(const uint8_t config[HISTORY_CONFIG_SIZE],
                        const uint32_t info[HISTORY_INFO_COUNT])
{
    Keep(EntryOf(HISTORY_PAGES, config, info), nullptr);
}

void HistoryRecordRecording(const char *path, const uint8_t *config,
                            const uint32_t info[HISTORY_INFO_COUNT])
{
    HistoryEntry entry = EntryOf(HISTORY_RECORDING, config, info);
    entry.path = path != nullptr ? path : "";
    // The entry carries the caller's information values, while its aircraft is the controller
    // identified now; with none identified it is listed under no aircraft. A null config leaves it
    // without a configuration.
    Keep(std::move(entry), IdentifiedController());
}

void HistoryControllerGone(void)
{
    // The old values stay in controllerInfo, but IdentifiedController does not hand them out while
    // the flag is 0.
    History.controllerIdentified = 0;
}

void HistoryJournalSent(uint16_t command, const uint8_t *payload, uint16_t length)
{
    // Sensor requests stay out of the journal, where they would use up the limited number of
    // lines. The length test comes first because payload[0] exists only when there is a payload.
    if (command == COMMAND_REQUEST && length > 0 &&
        (payload[0] == REQUEST_SENSOR_1 || payload[0] == REQUEST_SENSOR_2))
        return;
    HistoryJournalLine line;
    line.direction = JOURNAL_SENT;
    line.command = command;
    if (length > 0)
        line.payload.assign(payload, payload + length);
    KeepJournalLine(std::move(line));
}

void HistoryJournalAcknowledged(uint16_t code)
{
    HistoryJournalLine line;
    line.direction = JOURNAL_ACKNOWLEDGED;
    line.command = code;
    // Low byte first, so code 5 is listed as "05 00".
    line.payload = {uint8_t(code & 0xFF), uint8_t(code >> 8)};
    KeepJournalLine(std::move(line));
}

std::vector<HistoryEntrySummary> ListHistoryEntries(const HistoryFilter &filter)
{
    Absorb();
    // The previous entry of each aircraft (0: of none), oldest first.
    std::unordered_map<int64_t, const HistoryEntry *> previous;
    std::vector<HistoryEntrySummary> list;
    for (const HistoryEntry &entry : History.entries) {
        const HistoryEntry *before = previous[entry.aircraft];
        // Updated before the filter is applied, so an entry is compared with its aircraft's real
        // predecessor even when that one is hidden. With read, write, read filtered to reads, the
        // second read is compared with the write. Entries of no aircraft form one sequence under
        // 0.
        previous[entry.aircraft] = &entry;
        if ((filter.aircraft != HISTORY_ANY && entry.aircraft != filter.aircraft) ||
            (filter.kind != HISTORY_ANY && entry.kind != filter.kind))
            continue;
        HistoryEntrySummary line;
        line.id = entry.id;
        line.timeMs = entry.timeMs;
        line.localTime = HistoryLocalTime(entry.timeMs);
        line.kind = entry.kind;
        line.kindText = HistoryKindText(entry.kind, entry.confirmed);
        line.aircraft = entry.aircraft;
        line.aircraftText = HistoryAircraftText(entry.aircraft);
        line.label = entry.label;
        // -1 means there was nothing to compare with, 0 that no counted setting differs. An entry
        // without a configuration still becomes the predecessor, so the one after it gets -1 too.
        line.differences = before != nullptr && before->hasConfig && entry.hasConfig
                               ? Differences(*before, entry)
                               : -1;
        list.push_back(std::move(line));
    }
    // Collected oldest first for the comparison, returned newest first.
    return {std::make_move_iterator(list.rbegin()), std::make_move_iterator(list.rend())};
}

const HistoryEntry *FindHistoryEntry(int64_t id)
{
    Absorb();
    for (const HistoryEntry &entry : History.entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const std::vector<HistoryAircraft> &HistoryAircraftList(void)
{
    Absorb();
    // A reference to the live list: recording an entry of a new aircraft can reallocate it, so
    // copy what must last.
    return History.aircraft;
}

std::string HistoryAircraftText(int64_t aircraft)
{
    // Absorb is not called here on purpose of order: ListHistoryEntries calls this while looping
    // over History.entries, and a merge would change that container under the loop.
    if (aircraft < 1 || aircraft > int64_t(History.aircraft.size()))
        return Texts().noAircraft;
    const HistoryAircraft &known = History.aircraft[size_t(aircraft - 1)];
    if (!known.name.empty())
        return known.name;
    char text[64];
    // Four values of up to 10 digits and three separators of 4 bytes in UTF-8 make 52 bytes and
    // the terminator, which fits in 64.
    std::snprintf(text, sizeof text, "%u · %u · %u · %u", unsigned(known.info[0]),
                  unsigned(known.info[1]), unsigned(known.info[2]), unsigned(known.info[3]));
    return text;
}

const char *HistoryKindText(HistoryKind kind, bool confirmed)
{
    // Keeps a value outside the enumeration from indexing past the table.
    if (kind < 0 || kind >= HISTORY_KIND_COUNT)
        return "";
    if (kind == HISTORY_WRITE && !confirmed)
        return Texts().unconfirmedWrite;
    return Texts().kinds[kind];
}

bool SetHistoryLabel(int64_t id, const std::string &label)
{
    Absorb();
    for (HistoryEntry &entry : History.entries)
        if (entry.id == id) {
            entry.label = label;
            // Reached only for an entry found in memory, so an unknown id leaves the store
            // untouched.
            StoreLabel(id, label);
            History.generation++;
            History.entriesGeneration++;
            return true;
        }
    return false;
}

bool DeleteHistoryEntry(int64_t id)
{
    Absorb();
    for (auto entry = History.entries.begin(); entry != History.entries.end(); ++entry)
        if (entry->id == id) {
            // The iterator is invalid from here on, hence the return without another step. The
            // next entry of that aircraft is compared with the one before the deleted entry at the
            // next listing.
            History.entries.erase(entry);
            StoreDeletion(id);
            History.generation++;
            History.entriesGeneration++;
            return true;
        }
    return false;
}

bool NameHistoryAircraft(int64_t aircraft, const std::string &name)
{
    Absorb();
    if (aircraft < 1 || aircraft > int64_t(History.aircraft.size()))
        return false;
    HistoryAircraft &known = History.aircraft[size_t(aircraft - 1)];
    known.name = name;
    // The store is told the values, not the number, since the number may change while it is still
    // opening.
    StoreAircraftName(known.info, name);
    History.generation++;
    // Summaries carry the aircraft's text, so a new name changes the entry list although no entry
    // changed.
    History.entriesGeneration++;
    return true;
}

std::vector<HistoryJournalRow> ListHistoryJournal(void)
{
    Absorb();
    std::vector<HistoryJournalRow> rows;
    rows.reserve(History.journal.size());
    for (auto line = History.journal.rbegin(); line != History.journal.rend(); ++line) {
        HistoryJournalRow row;
        row.timeMs = line->timeMs;
        // The remainder of a negative time is negative; adding 1000 corrects it, so -1 gives 999,
        // matching the second that HistoryLocalTime rounds down to.
        const int ms = int(((line->timeMs % 1000) + 1000) % 1000);
        // Padded to three digits: 47 becomes ".047".
        const char milliseconds[] = {'.', char('0' + ms / 100), char('0' + ms / 10 % 10),
                                     char('0' + ms % 10), '\0'};
        row.localTime = HistoryLocalTime(line->timeMs) + milliseconds;
        row.direction = line->direction;
        row.what = JournalWhat(*line);
        row.bytes = Hex(line->payload);
        rows.push_back(std::move(row));
    }
    return rows;
}

ConfigRecord UnpackHistoryConfig(const uint8_t config[HISTORY_CONFIG_SIZE],
                                 const uint32_t info[HISTORY_INFO_COUNT])
{
    // A reply holds the write's first 26 bytes, the information values, then
    // the opaque block.
    uint8_t reply[CONFIG_REPLY_LENGTH] = {};
    // Rebuilding a reply lets UnpackConfigReply decode stored configurations as it does received
    // ones.
    std::memcpy(reply, config, OPAQUE_OFFSET);
    for (int k = 0; k < HISTORY_INFO_COUNT; ++k)
        for (int b = 0; b < 4; ++b)
            reply[OPAQUE_OFFSET + 4 * k + b] = uint8_t(info[k] >> (8 * b));
    // The four information values take 16 bytes, so the opaque block moves from offset 26 in the
    // write to 42 in the reply.
    std::memcpy(reply + OPAQUE_OFFSET + 16, config + OPAQUE_OFFSET,
                size_t(HISTORY_CONFIG_SIZE) - size_t(OPAQUE_OFFSET));
    ConfigRecord record{};
    UnpackConfigReply(reply, &record);
    return record;
}

std::string HistoryLocalTime(int64_t timeMs)
{
    // Rounds down for times before 1970 as well: -1 ms gives (-1 - 999) / 1000 = -1, where plain
    // division would give 0.
    const std::time_t seconds = std::time_t(timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
