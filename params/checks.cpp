// The table of contradiction checks and their lines; see checks.h.
#include "params/checks.h"

#include "app/panelset.h"
#include "params/config.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstdio>

// To add a check: its row here (and, for a new display, the text display
// beside its values in the form and in the control table).
const ContradictionCheck CONTRADICTION_CHECKS[] = {
    {.first = BASIC_LOW_VOLTAGE, .relation = CHECK_NOT_BELOW, .second = BASIC_LANDING_VOLTAGE,
     .display = BASIC_VOLTAGE_CHECK,
     .english = "Low-battery warning %s is below auto-landing %s: the aircraft would land "
                "before it warns",
     .chinese = "低电压报警 %s 低于自动降落 %s：飞行器会先降落，不会报警",
     .englishShort = "Low-battery warning below auto-landing voltage",
     .chineseShort = "低电压报警低于自动降落电压"},
};

namespace {

// The value a write would send for the numeric of `control`, as the
// number it stands for, and its row.
const PageValue *ValueOf(int control, double *value)
{
    const PageValue *row = FindPageValue(control);
    if (row != nullptr)
        *value = FieldToControl(PageFieldBits(*row), row->scale, row->fieldKind);
    return row;
}

// Whether `check` is contradicted now; its line into `line` if so.
bool Contradicted(const ContradictionCheck &check, char *line, size_t size)
{
    double first = 0, second = 0;
    const PageValue *firstRow = ValueOf(check.first, &first);
    const PageValue *secondRow = ValueOf(check.second, &second);
    if (firstRow == nullptr || secondRow == nullptr)
        return false;
    bool contradicted = false;
    switch (check.relation) {
    case CHECK_NOT_BELOW: contradicted = first < second; break;
    }
    if (!contradicted)
        return false;
    char firstText[32], secondText[32];
    FormatFieldValue(*firstRow, PageFieldBits(*firstRow), firstText, sizeof firstText);
    FormatFieldValue(*secondRow, PageFieldBits(*secondRow), secondText, sizeof secondText);
    std::snprintf(line, size, LanguageSetting == LANGUAGE_ENGLISH ? check.english : check.chinese,
                  firstText, secondText);
    return true;
}

}  // namespace

std::string ShowContradictions(void)
{
    const bool english = LanguageSetting == LANGUAGE_ENGLISH;
    int contradicted = 0;
    const ContradictionCheck *only = nullptr;
    for (const ContradictionCheck &check : CONTRADICTION_CHECKS) {
        // Each display once, with the lines of all its checks.
        bool seen = false;
        for (const ContradictionCheck *earlier = CONTRADICTION_CHECKS; earlier != &check; ++earlier)
            seen = seen || earlier->display == check.display;
        if (seen)
            continue;
        std::string lines;
        for (const ContradictionCheck &same : CONTRADICTION_CHECKS) {
            char line[256];
            if (same.display != check.display || !Contradicted(same, line, sizeof line))
                continue;
            ++contradicted;
            only = &same;
            if (!lines.empty())
                lines += '\n';
            lines += line;
        }
        const PageValue *row = FindPageValue(check.first);
        const int page = row != nullptr ? *row->page : BASIC_PAGE;
        SetCtrlVal(page, check.display, lines.c_str());
        SetCtrlAttribute(page, check.display, ATTR_VISIBLE, lines.empty() ? 0 : 1);
    }
    if (contradicted == 0)
        return "";
    if (contradicted == 1)
        return english ? only->englishShort : only->chineseShort;
    char text[96];
    std::snprintf(text, sizeof text, english ? "%d contradictions on the pages" : "页面参数有 %d 处矛盾",
                  contradicted);
    return text;
}
