// Contradictions between the page values: settings the controller takes
// one by one (its own rules are not known, so nothing is refused) but that
// defeat each other together, such as a low-battery warning below the
// auto-landing voltage, where the aircraft lands before it ever warns.
// One table of checks; each contradicted check shows a line beside its
// values on their page, and the difference line CONFIG_DIFF_STATUS names
// it too.
#pragma once

#include <string>

// How the two values of a check must stand to each other.
enum CheckRelation {
    CHECK_NOT_BELOW,  // the first must not be below the second
};

struct ContradictionCheck {
    int first;               // control of a numeric of the page values
    CheckRelation relation;
    int second;              // the other numeric
    int display;             // the text display beside them on their page
    const char *english;     // its line: %s the first value, %s the second
    const char *chinese;     //   (as FormatFieldValue writes them)
    const char *englishShort;  // the check on the difference line
    const char *chineseShort;
};

enum { CONTRADICTION_CHECK_COUNT = 1 };  // rows of CONTRADICTION_CHECKS
extern const ContradictionCheck CONTRADICTION_CHECKS[CONTRADICTION_CHECK_COUNT];

// Compares the values a write would send now (PageFieldBits) by every
// check.  Each check's display shows the lines of its contradicted checks
// in the language of LanguageSetting, and is hidden while none is.
// Returns what the difference line adds: "" when nothing contradicts, the
// short text of the one contradicted check, or "2 contradictions on the
// pages" / "页面参数有 2 处矛盾".  No record changes.
std::string ShowContradictions(void);
