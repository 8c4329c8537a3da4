// The language preference file; see preference.h.
#include "app/preference.h"

#include "app/panelset.h"
#include "ui/ui.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The 10-byte preference record: "lange=", the language digit, three zeros.
constexpr char PREFERENCE_PREFIX[] = "lange=";
constexpr int PREFERENCE_SIZE = 10;
constexpr char PREFERENCE_FILE[] = "VelmoraNote.txt";

}  // namespace

std::string PreferencePath()
{
#ifdef _WIN32
    return "d:\\VelmoraNote.txt";
#else
    // An empty value counts as unset. The folder is used as given, relative or not, with no
    // rotordesk subfolder added.
    if (const char *dir = std::getenv("ROTORDESK_CONFIG_DIR"); dir != nullptr && *dir != '\0')
        return (std::filesystem::path(dir) / PREFERENCE_FILE).string();
    // A relative value is passed over, here and for HOME, so that neither makes the file depend on
    // the working directory.
    if (const char *dir = std::getenv("XDG_CONFIG_HOME"); dir != nullptr && dir[0] == '/')
        return (std::filesystem::path(dir) / "rotordesk" / PREFERENCE_FILE).string();
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return (std::filesystem::path(home) / ".config" / "rotordesk" / PREFERENCE_FILE).string();
    return {};
#endif
}

uint8_t SoftwareConfigCheck(void)
{
    const std::string path = PreferencePath();
    if (path.empty())
        return 0;
    Stream = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    if (Stream < 0)
        return 0;
    char record[PREFERENCE_SIZE] = {};
    const int got = CVI_ReadFile(Stream, record, PREFERENCE_SIZE);
    // Closed before the record is judged, so that no return below leaves the shared Stream handle
    // open.
    CVI_CloseFile(Stream);
    // Seven bytes suffice, the prefix and the digit at index 6: "lange=2" without trailing zeros
    // is accepted. Comparing 6 bytes leaves out the terminating zero of PREFERENCE_PREFIX.
    if (got < 7 || std::memcmp(record, PREFERENCE_PREFIX, 6) != 0)
        return 0;
    if (record[6] == '1')
        return LANGUAGE_CHINESE;
    if (record[6] == '2')
        return LANGUAGE_ENGLISH;
    return 0;
}

void SoftwareConfigWrite(uint8_t language)
{
    const std::string path = PreferencePath();
    if (path.empty())
        return;
    // Given an error_code, the call reports a filesystem error there instead of throwing; a folder
    // still missing then makes the open below fail.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Any value but LANGUAGE_ENGLISH, 0 included, is stored as '1'.
    char record[PREFERENCE_SIZE] = {'l', 'a', 'n', 'g', 'e', '=',
                                    language == LANGUAGE_ENGLISH ? '2' : '1', 0, 0, 0};
    Stream = CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
    if (Stream < 0)
        return;
    CVI_WriteFile(Stream, record, PREFERENCE_SIZE);
    CVI_CloseFile(Stream);
}
