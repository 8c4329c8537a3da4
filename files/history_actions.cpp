// The history window's actions on entries; see history_actions.h.
#include "files/history_actions.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "files/history_text.h"
#include "files/para.h"
#include "files/settings_file.h"
#include "params/config.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "ui/ui.h"

#include <cstring>
#include <ctime>

namespace {

// Shown where an entry or the controller has no configuration to take a setting from; such a cell
// is never marked as different.
constexpr char NO_VALUE[] = "—";
constexpr char TEXT_FILTER[] = "*.txt";
constexpr unsigned TEXT_MAX_SIZE = 65536;  // a settings text is about 1 KB

struct DialogTitles {
    const char *saveText, *loadText;
};
const DialogTitles ENGLISH_TITLES = {"Save the settings as text", "Load settings from a text"};
const DialogTitles CHINESE_TITLES = {"参数另存为文本", "从文本载入参数"};

// Chosen at each call, so a change of LanguageSetting takes effect at the next dialog.
const DialogTitles &Titles()
{
    return LanguageSetting == LANGUAGE_ENGLISH ? ENGLISH_TITLES : CHINESE_TITLES;
}

// The kinds of row that take part in comparisons. Information values are left out here, so two
// entries from different controllers with equal settings show no difference.
bool Setting(const PageValue &row)
{
    return row.kind == VALUE_SELECTION || row.kind == VALUE_NUMERIC || row.kind == VALUE_WHOLE;
}

bool Shown(const PageValue &row)
{
    return Setting(row) || row.kind == VALUE_INFO;
}

const char *Caption(const PageValue &row)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? row.englishName : row.chineseName;
}

// For VALUE_INFO rows only: configOffset must then be the byte offset of a 32-bit field in
// ConfigRecord. The bytes are copied because the offset carries no type, and memcpy needs neither
// alignment nor a matching pointer type.
uint32_t InfoOf(const ConfigRecord &config, const PageValue &row)
{
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char *>(&config) + row.configOffset, sizeof value);
    return value;
}

ConfigRecord ConfigOf(const uint8_t config[HISTORY_CONFIG_SIZE], const uint32_t info[4])
{
    return UnpackHistoryConfig(config, info);
}

// Works for an entry without a configuration too, but then only its information values mean
// anything; callers test hasConfig before they show or compare its settings.
ConfigRecord ConfigOf(const HistoryEntry &entry)
{
    return UnpackHistoryConfig(entry.config, entry.info);
}

// The pages now, as a write would send them, with their displays' values.
ConfigRecord PagesNow()
{
    // The pages go through the same packed bytes as a kept entry, so both sides of a comparison
    // have passed the same encoding and can be compared bit for bit.
    uint8_t config[HISTORY_CONFIG_SIZE];
    uint32_t info[4] = {};
    PagesConfigBytes(config);
    PagesInfoValues(info);
    return ConfigOf(config, info);
}

std::string ValueText(const PageValue &row, const ConfigRecord &config)
{
    char text[32];
    if (row.kind == VALUE_INFO)
        std::snprintf(text, sizeof text, "%u", unsigned(InfoOf(config, row)));
    else
        FormatFieldValue(row, ConfigFieldBits(row, config), text, sizeof text);
    return text;
}

// Compares the field's stored bits, not the displayed text, so two values that happen to be
// formatted alike still count as different.
bool Differ(const PageValue &row, const ConfigRecord &a, const ConfigRecord &b)
{
    return Setting(row) && ConfigFieldBits(row, a) != ConfigFieldBits(row, b);
}

// An entry's values as the pages would show them.
PageValueSet ValuesOf(const HistoryEntry &entry)
{
    const ConfigRecord config = ConfigOf(entry);
    PageValueSet values;
    // Index k means the same row in PAGE_VALUES and in the set. Rows that are not shown are marked
    // absent and get no value here.
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        values.present[k] = Shown(row);
        if (row.kind == VALUE_INFO)
            values.value[k] = InfoOf(config, row);
        else if (row.kind == VALUE_SELECTION)
            values.value[k] = ConfigFieldBits(row, config);
        else if (Setting(row))
            values.value[k] = FieldToControl(ConfigFieldBits(row, config), row.scale, row.fieldKind);
    }
    return values;
}

// The entry, when it holds a configuration; MSG_HISTORY_NO_CONFIG when it
// holds none.
const HistoryEntry *EntryWithConfig(int64_t id)
{
    // An unknown id gives nullptr without a message; only an entry that exists but holds no
    // configuration is reported. Callers treat both as nothing done.
    const HistoryEntry *entry = FindHistoryEntry(id);
    if (entry != nullptr && !entry->hasConfig) {
        ShowMessage(MSG_HISTORY_NO_CONFIG);
        return nullptr;
    }
    return entry;
}

// A file of at most TEXT_MAX_SIZE bytes, by the runtime's file functions
// (a regular file only, never waiting); false when it cannot be read.
bool ReadTextFile(const char *path, std::string *text)
{
    const int file = CVI_OpenFile(path, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    if (file < 0)
        return false;
    // The buffer has its full size before the read and is cut to the count read afterwards: a file
    // of 1000 bytes gives 65536 characters first, then 1000. Without the cut, the text would end
    // in zero characters.
    text->assign(TEXT_MAX_SIZE, '\0');
    const int got = CVI_ReadFile(file, text->data(), TEXT_MAX_SIZE);
    // Closed before the result is tested, so a failed read does not leave the file open.
    CVI_CloseFile(file);
    if (got < 0)
        return false;
    text->resize(size_t(got));
    return true;
}

bool WriteTextFile(const char *path, const std::string &text)
{
    // Tells whether the open made a new file. After a failed write only a new file is removed; one
    // that was there before is not deleted.
    int created = 0;
    const int file = CVI_OpenFile(path, VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_ASCII, &created);
    if (file < 0)
        return false;
    const int written = CVI_WriteFile(file, text.data(), unsigned(text.size()));
    // The close stands first in the condition so that it also runs after a short write; its own
    // failure counts as not saved.
    const bool saved = CVI_CloseFile(file) == 0 && written == int(text.size());
    if (!saved && created)
        std::remove(path);
    return saved;
}

// Puts line breaks between the lines only: "a" and "b" give "a\nb", and an empty list gives an
// empty text.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

// Sets the entry beside the pages and the controller's last-known configuration, one line for each
// shown row. An unknown id gives an empty list.
std::vector<HistoryValueRow> HistoryEntryValues(int64_t id)
{
    const HistoryEntry *entry = FindHistoryEntry(id);
    if (entry == nullptr)
        return {};
    const ConfigRecord held = ConfigOf(*entry), pages = PagesNow();
    const ConfigRecord &controller = ControllerState.config;
    const bool known = ControllerState.known == 1;
    std::vector<HistoryValueRow> rows;
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        if (!Shown(row))
            continue;
        HistoryValueRow line;
        // The index in PAGE_VALUES, not the position in the result; the two part as soon as a row
        // is skipped.
        line.row = k;
        line.caption = Caption(row);
        // Information values are kept apart from the configuration, so they are shown even for an
        // entry that has none.
        line.entryText = entry->hasConfig || row.kind == VALUE_INFO ? ValueText(row, held) : NO_VALUE;
        line.pagesText = ValueText(row, pages);
        line.controllerText = known ? ValueText(row, controller) : NO_VALUE;
        line.pagesDiffer = entry->hasConfig && Differ(row, held, pages);
        // Both sides must be known before a difference is marked.
        line.controllerDiffers = entry->hasConfig && known && Differ(row, held, controller);
        rows.push_back(std::move(line));
    }
    return rows;
}

std::vector<HistoryComparisonRow> CompareHistoryEntries(int64_t first, int64_t second)
{
    const HistoryEntry *a = FindHistoryEntry(first), *b = FindHistoryEntry(second);
    if (a == nullptr || b == nullptr)
        return {};
    const ConfigRecord one = ConfigOf(*a), other = ConfigOf(*b);
    std::vector<HistoryComparisonRow> rows;
    for (int k = 0; k < PAGE_VALUE_COUNT; ++k) {
        const PageValue &row = PAGE_VALUES[k];
        if (!Shown(row))
            continue;
        HistoryComparisonRow line;
        line.row = k;
        line.caption = Caption(row);
        const bool info = row.kind == VALUE_INFO;
        line.firstText = a->hasConfig || info ? ValueText(row, one) : NO_VALUE;
        line.secondText = b->hasConfig || info ? ValueText(row, other) : NO_VALUE;
        // An entry without a configuration differs in nothing, although its settings show as a
        // dash beside the other's values.
        line.differs = a->hasConfig && b->hasConfig && Differ(row, one, other);
        rows.push_back(std::move(line));
    }
    return rows;
}

int LoadHistoryEntryIntoPages(int64_t id)
{
    const HistoryEntry *entry = EntryWithConfig(id);
    if (entry == nullptr)
        return 0;
    // Copied out of the entry first, since the next call may change the list.
    const PageValueSet values = ValuesOf(*entry);
    KeepUnwrittenEdits();  // may add an entry: `entry` is not used after it
    // Showing the values overwrites the controls, so the unwritten edits had to be kept before.
    // The text returned names what had to be adjusted; the load still counts as done.
    const std::string changed = ShowPageValueSet(values);
    NotePagesTakenOver();
    if (!changed.empty())
        ShowMessageWithDetails(MSG_SETTINGS_BROUGHT_INTO_RANGE, changed);
    return 1;
}

int SaveHistoryEntryAsSettingsFile(int64_t id)
{
    const HistoryEntry *entry = EntryWithConfig(id);
    if (entry == nullptr)
        return 0;
    SettingsRecord record{};
    // An entry that holds a whole settings record is saved from that record. The exact size is
    // required before decoding; any other entry has its record built from its page values.
    if (entry->settings.size() == SETTINGS_RECORD_SIZE) {
        DecodeSettingsRecord(entry->settings.data(), &record);
    } else {
        // Filled in before the call below, which takes this record as its starting point.
        record.infoValue1 = int32_t(entry->info[0]);
        record.infoValue2 = int32_t(entry->info[1]);
        record.infoValue3 = int32_t(entry->info[2]);
        record.infoValue4 = int32_t(entry->info[3]);
        record = RecordOfPageValues(ValuesOf(*entry), record);
    }
    return SaveSettingsRecordAs(record);
}

int SaveHistoryEntryAsText(int64_t id)
{
    const HistoryEntry *entry = EntryWithConfig(id);
    if (entry == nullptr)
        return 0;
    // The first heading line joins kind, local time and aircraft; the pilot's label follows on its
    // own line when there is one.
    std::vector<std::string> heading = {std::string(HistoryKindText(entry->kind, entry->confirmed)) +
                                        " · " + HistoryLocalTime(entry->timeMs) + " · " +
                                        HistoryAircraftText(entry->aircraft)};
    if (!entry->label.empty())
        heading.push_back(entry->label);
    const std::string text = SettingsText(ValuesOf(*entry), heading);

    // Drops the milliseconds: 1746108202120 becomes 1746108202, which proposes
    // "settings-20250501-140322.txt" where local time is UTC.
    const std::time_t seconds = std::time_t(entry->timeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char proposed[64];
    std::strftime(proposed, sizeof proposed, "settings-%Y%m%d-%H%M%S.txt", &local);
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    if (FileSelectPopup(directory.c_str(), proposed, TEXT_FILTER, Titles().saveText,
                        VAL_SAVE_BUTTON, 0, 0, 1, 1, path) <= 0)
        return 0;
    if (!WriteTextFile(path, text)) {
        ShowMessage(MSG_TEXT_NOT_SAVED);
        return 0;
    }
    return 1;
}

// Every way out with 0 comes before the pages are touched, so a cancelled dialog, an unreadable
// file or a text without settings leaves them as they were.
int LoadHistoryText(void)
{
    char path[MAX_PATHNAME_LEN] = {};
    const std::string directory = SettingsStartDirectory();
    if (FileSelectPopup(directory.c_str(), TEXT_FILTER, TEXT_FILTER, Titles().loadText,
                        VAL_LOAD_BUTTON, 0, 0, 1, 1, path) <= 0)
        return 0;
    std::string text;
    if (!ReadTextFile(path, &text)) {
        ShowMessage(MSG_SETTINGS_UNREADABLE);
        return 0;
    }
    PageValueSet values;
    std::vector<std::string> leftOut;
    if (ReadSettingsText(text, &values, &leftOut) == 0) {
        ShowMessage(MSG_TEXT_NOT_SETTINGS);
        return 0;
    }
    KeepUnwrittenEdits();
    const std::string changed = ShowPageValueSet(values);
    NotePagesTakenOver();
    // Read back from the pages after the text was shown, so the history keeps the values as
    // brought into range, not as the text gave them.
    uint8_t config[HISTORY_CONFIG_SIZE];
    uint32_t info[4] = {};
    PagesConfigBytes(config);
    PagesInfoValues(info);
    HistoryRecordTextLoaded(config, info, path);
    // Messages come last, once the pages and the history are complete. Both can appear for one
    // text.
    if (!leftOut.empty())
        ShowMessageWithDetails(MSG_TEXT_LINES_LEFT_OUT, Joined(leftOut));
    if (!changed.empty())
        ShowMessageWithDetails(MSG_SETTINGS_BROUGHT_INTO_RANGE, changed);
    return 1;
}

int AskToDeleteHistoryEntry(int64_t id)
{
    // Checked first so that no question is asked about an entry that is gone. The deletion looks
    // the id up again, and its answer decides the result.
    if (FindHistoryEntry(id) == nullptr)
        return 0;
    if (AskQuestion(MSG_HISTORY_DELETE_CONFIRM) != 1)
        return 0;
    return DeleteHistoryEntry(id) ? 1 : 0;
}
