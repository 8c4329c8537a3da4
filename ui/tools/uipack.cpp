// uipack: writes a resource file from a language tag, an optional compiled
// catalog and the panel forms.
//
//   uipack OUTPUT LANGUAGE CATALOG|- PANEL1.ui ... PANELn.ui
//
// The forms become entries "panel1.ui" to "panelN.ui" in the order given,
// without the indentation between their elements.
#include "ui/resource.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool ReadWhole(const char *path, std::string *data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The form without the whitespace between two tags that spans lines: the
// indentation of the file, which the form loader would read character by
// character at every start.  Whitespace within a line stays, so a text
// that is only spaces keeps them.
std::string WithoutIndentation(const std::string &form)
{
    std::string compact;
    compact.reserve(form.size());
    for (size_t i = 0; i < form.size();) {
        if (form[i] == '>') {
            size_t end = i + 1;
            while (end < form.size() && (form[end] == ' ' || form[end] == '\t' || form[end] == '\r' ||
                                         form[end] == '\n'))
                ++end;
            const bool betweenTags = end < form.size() && form[end] == '<';
            const bool spansLines =
                std::find(form.begin() + long(i) + 1, form.begin() + long(end), '\n') != form.begin() + long(end);
            compact += '>';
            if (!(betweenTags && spansLines))
                compact.append(form, i + 1, end - i - 1);
            i = end;
            continue;
        }
        compact += form[i++];
    }
    return compact;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: uipack OUTPUT LANGUAGE CATALOG|- PANEL.ui...\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("language", argv[2]);
    if (std::string(argv[3]) != "-") {
        std::string catalog;
        if (!ReadWhole(argv[3], &catalog)) {
            std::fprintf(stderr, "uipack: cannot read %s\n", argv[3]);
            return 1;
        }
        entries.emplace_back("catalog.qm", catalog);
    }
    for (int i = 4; i < argc; ++i) {
        std::string form;
        if (!ReadWhole(argv[i], &form)) {
            std::fprintf(stderr, "uipack: cannot read %s\n", argv[i]);
            return 1;
        }
        entries.emplace_back("panel" + std::to_string(i - 3) + ".ui", WithoutIndentation(form));
    }
    if (!WriteResourceFile(argv[1], entries)) {
        std::fprintf(stderr, "uipack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
