// uipack: writes a resource file from a language tag, an optional compiled
// catalog and the panel forms.
//
//   uipack OUTPUT LANGUAGE CATALOG|- PANEL1.ui ... PANELn.ui
//
// The forms become entries "panel1.ui" to "panelN.ui" in the order given.
#include "ui/resource.h"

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
        entries.emplace_back("panel" + std::to_string(i - 3) + ".ui", form);
    }
    if (!WriteResourceFile(argv[1], entries)) {
        std::fprintf(stderr, "uipack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
