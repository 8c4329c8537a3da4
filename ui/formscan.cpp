// The light reader of Designer forms; see formscan.h.
#include "ui/formscan.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// The reading of one document: the bytes, where the reader stands, and the
// first fault met.
struct Reader {
    // `at` must not pass xml.size(), because substr throws for a start beyond the end. Near the
    // end LooksAt gets a shorter piece, which then simply does not match.
    std::string_view xml;
    size_t at = 0;
    std::string fault;

    // Keeps the first fault, with the byte where the reader stood. It returns false in every case,
    // so that a reading function can fail and return in one statement.
    bool Fail(const char *what)
    {
        if (fault.empty())
            fault = std::string(what) + " at byte " + std::to_string(at);
        return false;
    }
    bool AtEnd() const { return at >= xml.size(); }
    bool LooksAt(std::string_view text) const { return xml.substr(at, text.size()) == text; }
};

// Just XML's four white space characters, whatever the locale, unlike std::isspace.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrower than XML, which also allows ':' and letters beyond ASCII; a form with such a name is
// refused.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A code point XML allows in a document.
bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Does not check `c` itself; ReadReference rules out surrogates and values past 0x10FFFF first.
// For example 0x20AC takes the three-byte branch and gives E2 82 AC: shifted by 12 it is 2, the
// middle six bits are 2 and the last six are 0x2C.
void AppendUtf8(std::string *out, uint32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (c >> 18)));
        out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// Reads one UTF-8 encoded character at r->at into *c; false for a sequence
// that is no valid UTF-8 or no character XML allows.
bool ReadChar(Reader *r, uint32_t *c)
{
    // The caller must not stand at the end, because the first byte is read unchecked.
    const auto byte = [r](size_t i) { return uint8_t(r->xml[r->at + i]); };
    const size_t left = r->xml.size() - r->at;
    const uint8_t first = byte(0);
    size_t length = 0;
    // `least` is the smallest value that needs the length at hand. The bytes C0 AF would decode to
    // 0x2F, below 0x80, and are refused as an overlong form.
    uint32_t value = 0, least = 0;
    if (first < 0x80) {
        length = 1, value = first;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        return r->Fail("a byte that is no UTF-8");
    }
    // Must come before the loop, which reads the following bytes without looking at the end.
    if (length > left)
        return r->Fail("a character cut short");
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return r->Fail("a byte that is no UTF-8");
        value = value << 6 | (byte(i) & 0x3F);
    }
    // Besides overlong forms this stops surrogates, such as ED A0 80 for 0xD800, and values past
    // 0x10FFFF. `at` has not moved yet, so the fault names the character's first byte.
    if (value < least || !IsXmlChar(value))
        return r->Fail("a character XML does not allow");
    r->at += length;
    *c = value;
    return true;
}

// The name is a view into the document and not a copy, so the names kept in a scan last only as
// long as the caller's text.
bool ReadName(Reader *r, std::string_view *name)
{
    const size_t start = r->at;
    if (r->AtEnd() || !IsNameStart(r->xml[r->at]))
        return r->Fail("a name expected");
    while (!r->AtEnd() && IsNameChar(r->xml[r->at]))
        ++r->at;
    *name = r->xml.substr(start, r->at - start);
    return true;
}

void SkipSpace(Reader *r)
{
    while (!r->AtEnd() && IsSpace(r->xml[r->at]))
        ++r->at;
}

// Reads a reference just past its '&' and appends the character it stands for.
bool ReadReference(Reader *r, std::string *out)
{
    const size_t semicolon = r->xml.find(';', r->at);
    // The longest form needed, #x10FFFF, has eight characters, so a limit of ten leaves room for
    // two leading zeros. A bare '&' far from the next semicolon ends here.
    if (semicolon == std::string_view::npos || semicolon - r->at > 10)
        return r->Fail("an unfinished reference");
    const std::string_view name = r->xml.substr(r->at, semicolon - r->at);
    // The five entities XML predefines. A form cannot declare others, because SkipMarkup refuses a
    // document type declaration.
    static const std::pair<std::string_view, char> ENTITIES[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &[entity, c] : ENTITIES)
        if (name == entity) {
            out->push_back(c);
            r->at = semicolon + 1;
            return true;
        }
    if (name.size() < 2 || name[0] != '#')
        return r->Fail("an unknown entity");
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Reached by "#x" alone, which has two characters and so passes the size test above.
    if (digits.empty())
        return r->Fail("a character reference without digits");
    uint32_t value = 0;
    for (char d : digits) {
        uint32_t digit;
        if (d >= '0' && d <= '9')
            digit = uint32_t(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            digit = uint32_t(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            digit = uint32_t(d - 'A' + 10);
        else
            return r->Fail("a character reference with a stray digit");
        value = value * (hex ? 16 : 10) + digit;
        // Testing after each digit keeps the next step within 32 bits: at most 0x10FFFF times 16
        // plus 15. For "#x41" the value is 4, then 65, which is 'A'.
        if (value > 0x10FFFF)
            return r->Fail("a character reference past Unicode");
    }
    // The range test lets through 0, other forbidden control characters and the surrogates; they
    // stop here.
    if (!IsXmlChar(value))
        return r->Fail("a character reference XML does not allow");
    AppendUtf8(out, value);
    r->at = semicolon + 1;
    return true;
}

// Appends the UTF-8 character at r->at to *out, checked as ReadChar does.
bool AppendChar(Reader *r, std::string *out)
{
    // Copies the source bytes as they stand; ReadChar has proved them to be a valid encoding, so
    // there is no need to encode the character again.
    const size_t start = r->at;
    uint32_t code;
    if (!ReadChar(r, &code))
        return false;
    out->append(r->xml.substr(start, r->at - start));
    return true;
}

// A byte that text and attribute values may hold as it is: printable
// ASCII other than the markup characters.
bool IsPlainByte(char c, char quote)
{
    // ']' is left out so that ReadText stops there and can look for the end mark of a CDATA
    // section; ReadAttributeValue lets it in again. ReadText passes 0 as the quote, which excludes
    // nothing more, since 0 lies below 0x20 already.
    return uint8_t(c) >= 0x20 && uint8_t(c) < 0x80 && c != '<' && c != '&' && c != ']' && c != quote;
}

// Reads character data up to the next '<' (or the end) into *out, with
// line ends as XML gives them (CR LF and a lone CR become LF).
bool ReadText(Reader *r, std::string *out)
{
    while (!r->AtEnd() && r->xml[r->at] != '<') {
        // Ordinary bytes are gathered as a run and appended in one go. The branches below take the
        // character that broke the run, so each round either moves on or fails.
        const size_t run = r->at;
        while (!r->AtEnd() && (IsPlainByte(r->xml[r->at], 0) || r->xml[r->at] == '\n' || r->xml[r->at] == '\t'))
            ++r->at;
        out->append(r->xml.substr(run, r->at - run));
        if (r->AtEnd() || r->xml[r->at] == '<')
            break;
        const char c = r->xml[r->at];
        if (c == '&') {
            ++r->at;
            if (!ReadReference(r, out))
                return false;
        } else if (c == ']') {
            if (r->LooksAt("]]>"))
                return r->Fail("']]>' in text");
            out->push_back(c);
            ++r->at;
        } else if (c == '\r') {
            // "a", CR, LF, "b" and "a", CR, "b" both give "a", LF, "b". A CR written as a
            // character reference goes through ReadReference instead and stays a CR.
            out->push_back('\n');
            ++r->at;
            if (!r->AtEnd() && r->xml[r->at] == '\n')
                ++r->at;
        } else if (uint8_t(c) < 0x80) {
            return r->Fail("a character XML does not allow");
        } else if (!AppendChar(r, out)) {
            return false;
        }
    }
    return true;
}

// Reads a quoted attribute value into *out, its white space characters
// turned into spaces as XML gives them.
bool ReadAttributeValue(Reader *r, std::string *out)
{
    if (r->AtEnd() || (r->xml[r->at] != '"' && r->xml[r->at] != '\''))
        return r->Fail("a quoted value expected");
    // Only this quote ends the value; the other kind is ordinary text inside it.
    const char quote = r->xml[r->at++];
    while (true) {
        const size_t run = r->at;
        while (!r->AtEnd() && (IsPlainByte(r->xml[r->at], quote) || r->xml[r->at] == ']'))
            ++r->at;
        out->append(r->xml.substr(run, r->at - run));
        if (r->AtEnd())
            return r->Fail("an unfinished attribute value");
        const char c = r->xml[r->at];
        if (c == quote) {
            ++r->at;
            return true;
        }
        if (c == '<')
            return r->Fail("'<' in an attribute value");
        if (c == '&') {
            // A character that comes from a reference is appended as it is: a line feed given as
            // reference 10 stays a line feed, whereas one typed in the value becomes a space.
            ++r->at;
            if (!ReadReference(r, out))
                return false;
        } else if (c == '\r' && r->xml.substr(r->at, 2) == "\r\n") {
            // CR LF counts as one line end and gives one space, so the pair must be tested before
            // the single white space characters.
            out->push_back(' ');
            r->at += 2;
        } else if (IsSpace(c)) {
            out->push_back(' ');
            ++r->at;
        } else if (uint8_t(c) < 0x80) {
            return r->Fail("a character XML does not allow");
        } else if (!AppendChar(r, out)) {
            return false;
        }
    }
}

// Reads `name="value"` (or with single quotes, spaces around the '=').
bool ReadAttribute(Reader *r, std::string_view *name, std::string *value)
{
    if (!ReadName(r, name))
        return false;
    SkipSpace(r);
    if (r->AtEnd() || r->xml[r->at] != '=')
        return r->Fail("'=' expected");
    ++r->at;
    SkipSpace(r);
    return ReadAttributeValue(r, value);
}

// Skips a comment, a processing instruction or a CDATA section starting at
// r->at (its "<!--", "<?" or "<![CDATA["); a CDATA section's text goes to
// *text.  False for anything else that starts with "<!" or "<?".
bool SkipMarkup(Reader *r, std::string *text)
{
    // Finds the end mark first, then checks the characters up to it. The loop lands exactly on
    // `stop`: the end marks are ASCII, and ReadChar accepts no ASCII byte as a continuation, so no
    // character can reach across it.
    const auto until = [r](std::string_view end, bool keepText, std::string *into) {
        const size_t stop = r->xml.find(end, r->at);
        if (stop == std::string_view::npos)
            return r->Fail("an unfinished comment, instruction or CDATA section");
        while (r->at < stop) {
            const char c = r->xml[r->at];
            if (uint8_t(c) < 0x80) {
                if (uint8_t(c) < 0x20 && !IsSpace(c))
                    return r->Fail("a character XML does not allow");
                if (keepText)
                    into->push_back(c == '\r' ? '\n' : c);
                ++r->at;
            } else {
                const size_t start = r->at;
                uint32_t code;
                if (!ReadChar(r, &code))
                    return false;
                if (keepText)
                    into->append(r->xml.substr(start, r->at - start));
            }
        }
        r->at = stop + end.size();
        return true;
    };
    if (r->LooksAt("<!--")) {
        r->at += 4;
        // XML forbids two hyphens in a row within a comment, so the first such pair must already
        // belong to the end mark.
        const size_t stop = r->xml.find("--", r->at);
        if (stop == std::string_view::npos || r->xml.substr(stop, 3) != "-->")
            return r->Fail("'--' in a comment");
        return until("-->", false, nullptr);
    }
    if (r->LooksAt("<![CDATA[")) {
        r->at += 9;
        return until("]]>", true, text);
    }
    if (r->LooksAt("<?")) {
        r->at += 2;
        std::string_view target;
        if (!ReadName(r, &target))
            return false;
        // Setting bit 0x20 makes ASCII letters small, so "XML" and "Xml" are refused too. A
        // declaration at the very start has already been taken by ReadDeclaration.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            return r->Fail("an XML declaration after the start");
        if (!r->LooksAt("?>") && (r->AtEnd() || !IsSpace(r->xml[r->at])))
            return r->Fail("a stray character in an instruction");
        return until("?>", false, nullptr);
    }
    if (r->LooksAt("<!DOCTYPE"))
        return r->Fail("a document type declaration");
    return r->Fail("an unknown kind of markup");
}

// The XML declaration, if the document starts with one: version 1.0 and,
// if named, the encoding UTF-8.
bool ReadDeclaration(Reader *r)
{
    // Passes over a UTF-8 byte order mark, so that a declaration behind it still counts as the
    // start of the document.
    if (r->LooksAt("\xEF\xBB\xBF"))
        r->at += 3;
    // The space test tells the declaration from an instruction such as xml-stylesheet, which is
    // left for SkipMarkup. Having no declaration is no fault.
    if (!r->LooksAt("<?xml") || (r->xml.size() > r->at + 5 && !IsSpace(r->xml[r->at + 5])))
        return true;
    r->at += 5;
    bool first = true;
    while (true) {
        SkipSpace(r);
        if (r->LooksAt("?>")) {
            r->at += 2;
            return !first || r->Fail("an XML declaration without a version");
        }
        std::string_view name;
        std::string value;
        if (!ReadAttribute(r, &name, &value))
            return false;
        // The version must come first and be 1.0. `first` also shows, at the closing mark, whether
        // anything was read at all.
        if (first && (name != "version" || value != "1.0"))
            return r->Fail("an XML declaration of another version");
        if (name == "encoding" && value != "UTF-8" && value != "utf-8")
            return r->Fail("an encoding other than UTF-8");
        if (!first && name != "encoding" && name != "standalone")
            return r->Fail("an unknown part of the XML declaration");
        first = false;
    }
}

// Reads a start tag just past its '<': the name, the attributes, and '>'
// or "/>".  *empty tells which.
bool ReadStartTag(Reader *r, FormElement *element, bool *empty)
{
    if (!ReadName(r, &element->name))
        return false;
    while (true) {
        // If SkipSpace does not move, the attribute touches what stands before it, as in
        // a="1"b="2", and is refused. The tests for the end of the tag come before that one, since
        // the end needs no space.
        const size_t before = r->at;
        SkipSpace(r);
        if (r->AtEnd())
            return r->Fail("an unfinished start tag");
        if (r->LooksAt("/>")) {
            r->at += 2;
            *empty = true;
            return true;
        }
        if (r->xml[r->at] == '>') {
            ++r->at;
            *empty = false;
            return true;
        }
        if (r->at == before)
            return r->Fail("a space expected between attributes");
        std::string_view name;
        std::string value;
        if (!ReadAttribute(r, &name, &value))
            return false;
        // With the names unique, FormAttribute can return the first match it finds.
        for (const auto &attribute : element->attributes)
            if (attribute.first == name)
                return r->Fail("an attribute given twice");
        element->attributes.emplace_back(name, std::move(value));
    }
}

// Allowed children and attributes of the plain kinds of element, by name.
struct PlainKind {
    // The views in the rows are of string literals, so they last for the whole run. An attribute
    // or child that its row does not list makes the element unplain.
    std::string_view name;
    std::string_view parent;  // the only parent it may have; empty: any plain one
    std::vector<std::string_view> children;    // allowed children; none: text only
    std::vector<std::string_view> attributes;  // allowed attributes
    bool one;                 // holds exactly one child: a property's value, a cell's content
    std::vector<std::string_view> classes = {};  // the values its `class` may
                                                 // take; none: any
};

// The classes of widget and layout that the form loader is sure to make: a
// part built later must build as the reading promised, so a part with any
// other class (one the loader might refuse) is no plain part and is built
// at load, where a refusal still ends the load.
const std::vector<std::string_view> PLAIN_WIDGET_CLASSES = {
    "QWidget", "QFrame", "QGroupBox", "QTabWidget", "QScrollArea", "QStackedWidget", "QSplitter",
    "QLabel", "QPushButton", "QToolButton", "QRadioButton", "QCheckBox", "QComboBox", "QSpinBox",
    "QDoubleSpinBox", "QLineEdit", "QPlainTextEdit", "QTextEdit", "QProgressBar", "QSlider",
    "QListView", "QTreeView", "QTableView", "QListWidget", "QTreeWidget", "QTableWidget",
    "QDialogButtonBox", "OnOffSwitch", "Led", "TimerCtrl", "AirframeView", "StripChart",
    "TextTable",
};
const std::vector<std::string_view> PLAIN_LAYOUT_CLASSES = {
    "QHBoxLayout", "QVBoxLayout", "QGridLayout", "QFormLayout",
};

// The plain kinds.  A row names the children an element of that name may
// hold; "item" is a layout's cell under a layout and a list item under a
// widget, so it has a row for each parent.  Value elements that hold text
// only (in a property, a rectangle, a size, a size policy, a font) have
// rows without children.
const std::vector<PlainKind> &PlainKinds()
{
    // Built on the first call and not changed afterwards, which PlainKindsNamed needs because it
    // keeps pointers to these rows.
    static const std::vector<PlainKind> kinds = [] {
        std::vector<PlainKind> rows = {
            {"ui", "", {"class", "widget", "customwidgets", "resources", "connections"}, {"version", "language"},
             false},
            {"customwidgets", "ui", {"customwidget"}, {}, false},
            {"customwidget", "customwidgets", {"class", "extends", "header", "container"}, {}, false},
            {"header", "customwidget", {}, {"location"}, false},
            {"resources", "ui", {}, {}, false},
            {"connections", "ui", {}, {}, false},
            {"widget", "", {"property", "attribute", "layout", "widget", "item"}, {"class", "name", "native"}, false,
             PLAIN_WIDGET_CLASSES},
            {"layout", "", {"property", "item"},
             {"class", "name", "stretch", "rowstretch", "columnstretch", "rowminimumheight", "columnminimumwidth"}, false,
             PLAIN_LAYOUT_CLASSES},
            {"item", "layout", {"widget", "layout", "spacer"}, {"row", "column", "rowspan", "colspan", "alignment"}, true},
            {"item", "widget", {"property", "item"}, {"row", "column"}, false},
            {"spacer", "", {"property"}, {"name"}, false},
            {"property", "",
             {"bool", "cstring", "cursorShape", "double", "float", "enum", "font", "number", "rect", "point", "set",
              "size", "sizepolicy", "string"},
             {"name", "stdset"}, true},
            {"attribute", "", {"bool", "cstring", "double", "enum", "number", "set", "string"}, {"name"}, true},
            {"string", "", {}, {"notr", "comment", "extracomment", "id"}, false},
            {"rect", "", {"x", "y", "width", "height"}, {}, false},
            {"point", "", {"x", "y"}, {}, false},
            {"size", "", {"width", "height"}, {}, false},
            {"sizepolicy", "", {"hsizetype", "vsizetype", "horstretch", "verstretch"}, {"hsizetype", "vsizetype"}, false},
            {"font", "",
             {"family", "pointsize", "weight", "italic", "bold", "underline", "strikeout", "antialiasing",
              "stylestrategy", "kerning"},
             {}, false},
        };
        // No parent is set, as the parent's own list of children decides where these may stand.
        // "class" here is the element, not the attribute of the same name.
        for (std::string_view textOnly :
             {"class", "extends", "container", "bool", "cstring", "cursorShape", "double", "float", "enum", "number", "set", "x", "y", "width",
              "height", "hsizetype", "vsizetype", "horstretch", "verstretch", "family", "pointsize", "weight",
              "italic", "bold", "underline", "strikeout", "antialiasing", "stylestrategy", "kerning"})
            rows.push_back({textOnly, "", {}, {}, false});
        return rows;
    }();
    return kinds;
}

// The plain kinds of element named `name`: the rows for each name, found
// by the name.
const std::vector<const PlainKind *> &PlainKindsNamed(std::string_view name)
{
    static const std::map<std::string_view, std::vector<const PlainKind *>> byName = [] {
        std::map<std::string_view, std::vector<const PlainKind *>> rows;
        for (const PlainKind &kind : PlainKinds())
            rows[kind.name].push_back(&kind);
        return rows;
    }();
    // Returned by reference for an unknown name, so it must outlive the call.
    static const std::vector<const PlainKind *> none;
    const auto at = byName.find(name);
    return at == byName.end() ? none : at->second;
}

bool Has(const std::vector<std::string_view> &list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool IsBlank(const std::string &text)
{
    for (char c : text)
        if (!IsSpace(c))
            return false;
    return true;
}

}  // namespace

// One pass with a stack instead of recursion. Elements are stored in the order of their start
// tags, so a parent has a smaller index than its children, which PlainParts relies on. On failure
// *out may hold a partial reading.
bool ScanForm(std::string_view xml, FormScan *out, std::string *error)
{
    out->elements.clear();
    out->elements.reserve(xml.size() / 40);  // about the bytes of a packed form's element
    Reader r;
    r.xml = xml;
    std::vector<int> open;           // elements not yet ended, outermost first
    // Has one entry more than `open` at the start of each round; the two are pushed and popped
    // together.
    std::vector<int> lastChild{-1};  // the last child of each open element; [0] for the document
    bool rootDone = false;
    const auto fail = [&](const char *what) {
        r.Fail(what);
        *error = r.fault;
        return false;
    };
    if (!ReadDeclaration(&r)) {
        *error = r.fault;
        return false;
    }
    while (!r.AtEnd()) {
        // This points into out->elements and can go stale when push_back moves them, so it is
        // fetched anew each round and not used after that push.
        std::string *text = open.empty() ? nullptr : &out->elements[size_t(open.back())].text;
        if (xml[r.at] != '<') {
            std::string outside;
            if (!ReadText(&r, text != nullptr ? text : &outside)) {
                *error = r.fault;
                return false;
            }
            if (text == nullptr && !IsBlank(outside))
                return fail("text outside the root element");
            continue;
        }
        if (r.LooksAt("<!") || r.LooksAt("<?")) {
            std::string cdata;
            const bool isCdata = r.LooksAt("<![CDATA[");
            if (isCdata && text == nullptr)
                return fail("a CDATA section outside the root element");
            if (!SkipMarkup(&r, &cdata)) {
                *error = r.fault;
                return false;
            }
            if (text != nullptr) {
                // PlainParts counts an element with such markup as unplain, even when it is just a
                // comment. The text before and after the markup is joined, with a CDATA section's
                // text in between.
                out->elements[size_t(open.back())].markup = true;
                text->append(cdata);
            }
            continue;
        }
        if (r.LooksAt("</")) {
            if (open.empty())
                return fail("an end tag without its start");
            r.at += 2;
            std::string_view name;
            if (!ReadName(&r, &name)) {
                *error = r.fault;
                return false;
            }
            FormElement &element = out->elements[size_t(open.back())];
            if (name != element.name)
                return fail("an end tag does not match");
            SkipSpace(&r);
            if (r.AtEnd() || xml[r.at] != '>')
                return fail("an unfinished end tag");
            ++r.at;
            // `end` is one past the '>', so end minus begin is the element's full length, tags
            // included.
            element.end = r.at;
            open.pop_back();
            lastChild.pop_back();
            rootDone = open.empty();
            continue;
        }
        if (rootDone)
            return fail("a second root element");
        // The limit also bounds the recursion of functions that walk the tree, such as MarkPart in
        // formplan.cpp.
        if (open.size() >= size_t(FORM_MAX_DEPTH))
            return fail("elements nested too deep");
        FormElement element;
        element.begin = r.at;
        ++r.at;
        bool empty = false;
        if (!ReadStartTag(&r, &element, &empty)) {
            *error = r.fault;
            return false;
        }
        element.parent = open.empty() ? -1 : open.back();
        const int index = int(out->elements.size());
        // Say a holds b and then c: b finds no earlier sibling and becomes the firstChild of a,
        // and c becomes the nextSibling of b. The root has neither parent nor sibling and is
        // linked from nowhere.
        if (lastChild.back() >= 0)
            out->elements[size_t(lastChild.back())].nextSibling = index;
        else if (element.parent >= 0)
            out->elements[size_t(element.parent)].firstChild = index;
        lastChild.back() = index;
        if (empty)
            element.end = r.at;
        out->elements.push_back(std::move(element));
        // Only an element with a separate end tag stays open. A root that closes itself completes
        // the document at once, and a further element is then refused.
        if (!empty) {
            open.push_back(index);
            lastChild.push_back(-1);
        } else if (open.empty()) {
            rootDone = true;
        }
    }
    if (!open.empty())
        return fail("the document ends inside an element");
    if (out->elements.empty())
        return fail("no root element");
    error->clear();
    return true;
}

// The pointer leads into `element`. Null means the attribute is absent, while an empty value gives
// a pointer to an empty string.
const std::string *FormAttribute(const FormElement &element, std::string_view name)
{
    for (const auto &[key, value] : element.attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// An empty `value` accepts the first child of that element name; otherwise the child's `name`
// attribute must equal it. A negative parent gives -1, so the result of one search can be passed
// straight to the next.
int FormChild(const FormScan &scan, int parent, std::string_view name, std::string_view value)
{
    if (parent < 0)
        return -1;
    for (int child = scan.elements[size_t(parent)].firstChild; child >= 0;
         child = scan.elements[size_t(child)].nextSibling) {
        const FormElement &element = scan.elements[size_t(child)];
        if (element.name != name)
            continue;
        if (value.empty())
            return child;
        if (const std::string *own = FormAttribute(element, "name"); own != nullptr && *own == value)
            return child;
    }
    return -1;
}

// Gives the text of the property's first child element whatever its type: currentIndex holding a
// number element with the text 2 gives "2". Null stands both for a missing property and for one
// without a value element.
const std::string *FormProperty(const FormScan &scan, int widget, std::string_view name)
{
    const int property = FormChild(scan, widget, "property", name);
    if (property < 0)
        return nullptr;
    const int value = scan.elements[size_t(property)].firstChild;
    return value < 0 ? nullptr : &scan.elements[size_t(value)].text;
}

std::vector<char> PlainParts(const FormScan &scan)
{
    // Starts with 0 for unplain, so an element that a `continue` below passes over before it is
    // judged stays unplain.
    std::vector<char> plain(scan.elements.size(), 0);
    // Children come after their parent in form order: backwards, each
    // element's children are judged before it.
    for (size_t i = scan.elements.size(); i-- > 0;) {
        const FormElement &element = scan.elements[i];
        if (element.markup)
            continue;
        const std::string_view parentName =
            element.parent >= 0 ? scan.elements[size_t(element.parent)].name : std::string_view();
        const PlainKind *kind = nullptr;
        // A name may have several rows, so the parent must fit as well; without a fitting row the
        // element stays unplain.
        for (const PlainKind *candidate : PlainKindsNamed(element.name))
            if (candidate->parent.empty() || candidate->parent == parentName)
                kind = candidate;
        if (kind == nullptr)
            continue;
        bool ok = true;
        // The value is checked for `class` only, and only where the row lists classes: a widget of
        // class QDial fails, since PLAIN_WIDGET_CLASSES does not name it.
        for (const auto &attribute : element.attributes)
            ok = ok && Has(kind->attributes, attribute.first) &&
                 (attribute.first != "class" || kind->classes.empty() ||
                  Has(kind->classes, attribute.second));
        if (kind->children.empty()) {
            // Rows without children allow free text, except that resources and connections must be
            // blank. Any child element fails too, so one entry under connections makes the whole
            // form unplain, though single pages may still be plain.
            plain[i] = ok && element.firstChild < 0 &&
                       (kind->name != "resources" && kind->name != "connections" ? true : IsBlank(element.text));
            continue;
        }
        ok = ok && IsBlank(element.text);
        int count = 0;
        for (int child = element.firstChild; ok && child >= 0; child = scan.elements[size_t(child)].nextSibling) {
            // The children are already judged. One unplain child makes its parent unplain, and so
            // on upwards, so the root's value speaks for the whole form.
            ok = plain[size_t(child)] != 0 && Has(kind->children, scan.elements[size_t(child)].name);
            ++count;
        }
        // A property with no value or with two is refused, as is a layout's cell with two widgets.
        plain[i] = ok && (!kind->one || count == 1);
    }
    return plain;
}
