// The light reader of the forms (ui/formscan.h): what it takes and what it
// refuses, the elements it gives, and which parts of a form it judges
// plain enough to be built after the form was read; and the panels whose
// parts are built when first needed, which must be the same to the program
// as panels built whole.
#include "tests/support.h"
#include "ui/formscan.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tests a strict XML scan and the late building of panel pages that rests on it. The scan gives a
// flat array in which elements refer to each other by index; PlainParts then marks, by the same
// indexes, the elements whose building may wait. A small helper turns a refusal into its reason,
// so the scanning tests compare strings. The last test loads one panel twice, has one copy built
// at once, makes the same writes to both and compares what can be read of each control. Showing
// that copy has to come before the first write.
std::string Scanned(const std::string &xml, FormScan *scan)
{
    std::string error;
    // A refusal that gave no reason would look like success here. The refusing cases still catch
    // it, since they search the returned text for a part of the reason.
    return ScanForm(xml, scan, &error) ? "" : error;
}

TEST(FormScan, TakesWellFormedXmlAndRefusesTheRest)
{
    std::string nested, closing;
    // Running from 0 through FORM_MAX_DEPTH gives one start tag more than the limit. The equal
    // number of end tags keeps the document well formed, so that its depth is the one reason to
    // refuse it.
    for (int i = 0; i <= FORM_MAX_DEPTH; ++i) {
        nested += "<a>";
        closing += "</a>";
    }
    // The byte cases tell two refusals apart. C3 28 lacks a continuation byte, so it is no UTF-8.
    // C0 AF (an overlong '/'), ED A0 80 (the surrogate D800) and EF BF BE (U+FFFE) have the shape
    // of UTF-8 but stand for characters that are refused. E9 80 before '<' is a bad byte, E9 at
    // the very end a character cut short.
    const struct {
        std::string xml;
        std::string fault;  // part of the reason; empty: taken
    } cases[] = {
        {"<ui/>", ""},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"> <a/> </ui>\n", ""},
        {"<ui><!-- note --><?pi data?><![CDATA[<b>]]></ui><!-- after -->", ""},
        {"<ui>\xE9\x80\x9A\xE9\x81\x93 &#x10000;</ui>", ""},
        {"<ui></uj>", "an end tag does not match"},
        {"<ui><a></ui>", "an end tag does not match"},
        {"<ui>", "the document ends inside an element"},
        {"<ui x=\"1\" x=\"2\"/>", "an attribute given twice"},
        {"<wid get class=\"QWidget\"/>", "'=' expected"},
        {"<ui x=1/>", "a quoted value expected"},
        {"<ui x=\"<\"/>", "'<' in an attribute value"},
        {"<ui>&nbsp;</ui>", "an unknown entity"},
        {"<ui>&#0;</ui>", "a character reference XML does not allow"},
        {"<ui>&#xD800;</ui>", "a character reference XML does not allow"},
        {"<ui>&#x110000;</ui>", "a character reference past Unicode"},
        {"<ui>&amp</ui>", "an unfinished reference"},
        {"<ui>\x01</ui>", "a character XML does not allow"},
        {"<ui>\xC3\x28</ui>", "a byte that is no UTF-8"},
        {"<ui>\xC0\xAF</ui>", "a character XML does not allow"},
        {"<ui>\xED\xA0\x80</ui>", "a character XML does not allow"},
        {"<ui>\xEF\xBF\xBE</ui>", "a character XML does not allow"},
        {"<ui>\xE9\x80</ui>", "a byte that is no UTF-8"},
        {"<ui>\xE9", "a character cut short"},
        {"<ui>]]></ui>", "']]>' in text"},
        {"<!DOCTYPE ui><ui/>", "a document type declaration"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ui/>", "an encoding other than UTF-8"},
        {"<ui/>text", "text outside the root element"},
        {"<ui/><ui/>", "a second root element"},
        {"<ui><!-- a -- b --></ui>", "'--' in a comment"},
        {"<ui><?xml version=\"1.0\"?></ui>", "an XML declaration after the start"},
        {"<a:b/>", "a space expected between attributes"},
        {"", "no root element"},
        {nested + closing, "elements nested too deep"},
    };
    for (const auto &c : cases) {
        FormScan scan;
        const std::string error = Scanned(c.xml, &scan);
        // An empty string is found at position 0 of any text, so the taken cases need an exact
        // comparison; with find alone a refused document would pass as taken.
        if (c.fault.empty())
            EXPECT_EQ(error, "") << c.xml;
        else
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.xml << " gave: " << error;
    }
}

TEST(FormScan, GivesEachElementItsPlaceTextAndAttributes)
{
    // Indexes follow document order: 0 ui, 1 widget, 2 and 4 its properties, 3 and 5 their
    // strings, 6 class. The checks below use these numbers, so an element added here shifts them.
    const std::string xml =
        "<ui version=\"4.0\"><widget class=\"QLabel\" name=\"a&amp;b\">"
        "<property name=\"text\"><string>x &lt; y\r\nz</string></property>"
        "<property name=\"tip\" stdset=\"0\"><string notr=\"true\"><![CDATA[<i>]]></string></property>"
        "</widget><class>Main\tPanel</class></ui>";
    FormScan scan;
    ASSERT_EQ(Scanned(xml, &scan), "");
    // An ASSERT, because the fixed indexes below would reach past the array if fewer elements
    // came.
    ASSERT_EQ(scan.elements.size(), 7u);
    const FormElement &widget = scan.elements[1];
    EXPECT_EQ(widget.name, "widget");
    EXPECT_EQ(widget.parent, 0);
    EXPECT_EQ(*FormAttribute(widget, "name"), "a&b");
    EXPECT_EQ(FormAttribute(widget, "missing"), nullptr);
    // begin is the offset of '<' and end the one just past the closing '>', both counted in the
    // source and not in decoded text. "</widget>" has 9 characters, hence end - 9.
    EXPECT_EQ(xml.substr(widget.begin, widget.end - widget.begin).substr(0, 8), "<widget ");
    EXPECT_EQ(xml.substr(widget.end - 9, 9), "</widget>");
    EXPECT_EQ(*FormProperty(scan, 1, "text"), "x < y\nz");
    EXPECT_EQ(*FormProperty(scan, 1, "tip"), "<i>");
    EXPECT_EQ(FormProperty(scan, 1, "font"), nullptr);
    EXPECT_EQ(FormChild(scan, 0, "class"), 6);
    EXPECT_EQ(scan.elements[6].text, "Main\tPanel");
    EXPECT_EQ(scan.elements[1].nextSibling, 6);
    // The fourth argument compares the name attribute: the first property is element 2, so the
    // answer 4 shows that it was passed over.
    EXPECT_EQ(FormChild(scan, 1, "property", "tip"), 4);
}

TEST(FormScan, JudgesWhatTheFormLoaderTakesWhenBuiltLater)
{
    // The layout is left open on purpose: each case that uses this start adds its own part and
    // then the end tag.
    const std::string page = "<layout class=\"QVBoxLayout\" name=\"l\"><item><widget class=\"QLabel\" name=\"x\">"
                             "<property name=\"text\"><string>t</string></property></widget></item>";
    const struct {
        std::string content;  // what a page holds
        bool plain;
    } cases[] = {
        {page + "</layout>", true},
        {page + "<item><spacer name=\"s\"><property name=\"sizeHint\"><size><width>1</width><height>2</height>"
                "</size></property></spacer></item></layout>",
         true},
        {page + "<item row=\"1\" column=\"0\" colspan=\"2\"><widget class=\"QComboBox\" name=\"c\"><item>"
                "<property name=\"text\"><string>a</string></property></item></widget></item></layout>",
         true},
        {page + "<bogus/></layout>", false},
        {page + "<!-- note --></layout>", false},
        {page + "</layout><zorder>x</zorder>", false},
        {"<layout class=\"QVBoxLayout\" name=\"l\" extra=\"1\"/>", false},
        {"<layout class=\"QVBoxLayout\" name=\"l\">text</layout>", false},
        {"<layout class=\"QVBoxLayout\" name=\"l\"><item/></layout>", false},
        {"<layout class=\"QVBoxLayout\" name=\"l\"><property name=\"spacing\"><number>1</number>"
         "<number>2</number></property></layout>",
         false},
        {"<layout class=\"QVBoxLayout\" name=\"l\"><property name=\"spacing\"><number><b/></number></property>"
         "</layout>",
         false},
        // A class the form loader may not make: built at load, where its
        // refusal ends the load, not later with the page left empty.
        {"<layout class=\"QHBoxLayouQPaintDevict\" name=\"l\"/>", false},
        {"<layout class=\"QVBoxLayout\" name=\"l\"><item><widget class=\"QNoSuchWidget\" name=\"x\"/></item>"
         "</layout>",
         false},
    };
    for (const auto &c : cases) {
        FormScan scan;
        // The content follows p's start tag directly, so element 0 is ui, 1 is p and 2 the first
        // element of the content. The custom widget section stands in the plain cases too, so its
        // presence alone must not spoil a form.
        const std::string xml = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"p\">" + c.content +
                                "</widget><customwidgets><customwidget><class>Led</class><extends>QWidget</extends>"
                                "<header>w.h</header></customwidget></customwidgets></ui>";
        ASSERT_EQ(Scanned(xml, &scan), "") << c.content;
        const std::vector<char> plain = PlainParts(scan);
        // In the zorder case the offending element is the layout's sibling, so the page is judged
        // by both. nextSibling is negative when there is none and must be tested before it serves
        // as an index.
        EXPECT_EQ(plain[2] != 0 && (scan.elements[2].nextSibling < 0 || plain[size_t(scan.elements[2].nextSibling)] != 0),
                  c.plain)
            << c.content;
        EXPECT_EQ(plain[0] != 0, c.plain) << "the whole form: " << c.content;
    }
}

// The main panel of the English file and the handles of its pages.
struct LoadedPanel {
    int panel = 0, basic = 0, gain = 0, sensor = 0;
};

LoadedPanel LoadMainPanel()
{
    LoadedPanel loaded;
    loaded.panel = LoadPanel(0, "ue.u", RESOURCE_MAIN);
    EXPECT_GT(loaded.panel, 0);
    // Getting a handle must leave the page unbuilt, since the panel built later is loaded through
    // this same function. The two configuration pages hang on one tab control, the sensor page on
    // another.
    GetPanelHandleFromTabPage(loaded.panel, CONFIG_TABS, BASIC_PAGE_INDEX, &loaded.basic);
    GetPanelHandleFromTabPage(loaded.panel, CONFIG_TABS, GAIN_PAGE_INDEX, &loaded.gain);
    GetPanelHandleFromTabPage(loaded.panel, SENSOR_TABS, SENSOR_PAGE_INDEX, &loaded.sensor);
    return loaded;
}

// Everything the program and the screen tell of a control, each read with
// its result.
std::string StateOf(int owner, int control)
{
    std::string state;
    // Each read comes first, then what it read.
    auto add = [&state](const char *what, int result, const std::string &value) {
        state += std::string(what) + " " + std::to_string(result) + ":" + value + " ";
    };
    int i = 0;
    double d = 0;
    float f = 0;
    char text[256] = "";
    // The read stands in a statement of its own because C++ leaves open the order in which
    // arguments are evaluated: inside the call to add, i might become text before it was read. All
    // four types are tried on any control, as a refusal must be equal too.
    int result = GetCtrlVal(owner, control, &i);
    add("int", result, std::to_string(i));
    result = GetCtrlVal(owner, control, &f);
    add("float", result, std::to_string(f));
    result = GetCtrlVal(owner, control, &d);
    add("double", result, std::to_string(d));
    result = GetCtrlVal(owner, control, text, sizeof text);
    add("text", result, text);
    for (int attribute : {ATTR_VISIBLE, ATTR_DIMMED}) {
        // -1 is neither on nor off, so a read that fails and leaves i alone cannot pass for a
        // cleared flag.
        i = -1;
        result = GetCtrlAttribute(owner, control, attribute, &i);
        add("flag", result, std::to_string(i));
    }
    for (int attribute : {ATTR_MIN_VALUE, ATTR_MAX_VALUE}) {
        d = 0;
        result = GetCtrlAttribute(owner, control, attribute, &d);
        add("limit", result, std::to_string(d));
    }
    for (int attribute : {ATTR_LABEL_TEXT, ATTR_MARK_TEXT, ATTR_TOOLTIP_TEXT}) {
        // Emptied each time, or the text of the previous attribute would stand in for one that
        // could not be read.
        text[0] = '\0';
        result = GetCtrlAttribute(owner, control, attribute, text, sizeof text);
        add("says", result, text);
    }
    state += "shown '" + UiTestShownText(owner, control) + "' tip '" + UiTestToolTip(owner, control) + "'";
    state += " marked " + std::to_string(UiTestMarked(owner, control));
    state += " on " + std::to_string(UiTestControlShown(owner, control));
    return state;
}

// The program writes to the pages of a panel whose pages are not built yet
// and to one built whole: each write answers the same at once, and once
// the pages are built they show the same, as the writes were made in order
// (a limit before or after a value, a ring's unknown value refused).
TEST(LaterParts, WritesBeforeAPageIsBuiltEndAsWritesAfterIt)
{
    StartRuntime();
    const LoadedPanel later = LoadMainPanel(), whole = LoadMainPanel();
    UiTestPanelVisible(whole.panel);  // builds every part of that one now
    // The order of the rows matters: 4000 is held only because the row before raised the maximum
    // to 5000, the tool tip is set while the mark stands, and the ring holds 3 before it is
    // offered 99. GAIN_HEIGHT is a control of another page, used as one the basic page lacks.
    const struct {
        const char *what;
        std::function<int(const LoadedPanel &)> write;
    } writes[] = {
        {"a value past the maximum", [](auto &p) { return SetCtrlVal(p.basic, BASIC_LOW_VOLTAGE, 99.0); }},
        {"a maximum under the value", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_LOW_VOLTAGE, ATTR_MAX_VALUE, 11.5); }},
        {"a minimum past the maximum", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_LANDING_VOLTAGE, ATTR_MIN_VALUE, 50.0); }},
        {"a limit that is no number", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_LOW_VOLTAGE, ATTR_MIN_VALUE, NAN); }},
        {"a ring's item", [](auto &p) { return SetCtrlVal(p.basic, BASIC_BATTERY_TYPE, 3); }},
        {"a ring's unknown value", [](auto &p) { return SetCtrlVal(p.basic, BASIC_BATTERY_TYPE, 99); }},
        {"a ring given a double", [](auto &p) { return SetCtrlVal(p.basic, BASIC_BATTERY_TYPE, 2.0); }},
        {"a selection lit with 7", [](auto &p) { return SetCtrlVal(p.basic, BASIC_AIRFRAME_5, 7); }},
        {"a selection dimmed", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_RECEIVER_2, ATTR_DIMMED, 1); }},
        {"a maximum raised", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_BYTE_SETTING, ATTR_MAX_VALUE, 5000); }},
        {"a value only the raised maximum holds", [](auto &p) { return SetCtrlVal(p.basic, BASIC_BYTE_SETTING, 4000); }},
        {"an unknown attribute", [](auto &p) { return SetCtrlAttribute(p.basic, BASIC_BYTE_SETTING, 99, 1); }},
        {"no such control", [](auto &p) { return SetCtrlVal(p.basic, GAIN_HEIGHT, 1.0); }},
        {"a numeric hidden", [](auto &p) { return SetCtrlAttribute(p.gain, GAIN_HEIGHT, ATTR_VISIBLE, 0); }},
        {"a caption", [](auto &p) { return SetCtrlAttribute(p.gain, GAIN_GPS, ATTR_LABEL_TEXT, "GPS (set)"); }},
        {"a mark", [](auto &p) { return SetCtrlAttribute(p.gain, GAIN_ATTITUDE, ATTR_MARK_TEXT, "Controller: 3"); }},
        {"a tool tip under a mark", [](auto &p) { return SetCtrlAttribute(p.gain, GAIN_ATTITUDE, ATTR_TOOLTIP_TEXT, "own"); }},
        {"a marked value", [](auto &p) { return SetCtrlVal(p.gain, GAIN_ATTITUDE, 2.25); }},
        {"a display", [](auto &p) { return SetCtrlVal(p.gain, GAIN_INFO_1, 42); }},
        {"a display given a text", [](auto &p) { return SetCtrlVal(p.gain, GAIN_INFO_1, "text"); }},
        {"a sensor reading", [](auto &p) { return SetCtrlVal(p.sensor, SENSOR_VALUE_1, 12.345); }},
        {"a display as a timer", [](auto &p) { return SetCtrlAttribute(p.sensor, SENSOR_VALUE_1, ATTR_ENABLED, 1); }},
    };
    // The result codes are compared with each other and not with 0: a write the built control
    // refuses must be refused with the same code by a page that has no controls yet.
    for (const auto &w : writes)
        EXPECT_EQ(w.write(later), w.write(whole)) << w.what;
    const struct {
        // A pointer to member names the page in either panel, as the same page has a different
        // handle in each.
        int LoadedPanel::*page;
        int control;
    } read[] = {
        {&LoadedPanel::basic, BASIC_LOW_VOLTAGE},   {&LoadedPanel::basic, BASIC_LANDING_VOLTAGE},
        {&LoadedPanel::basic, BASIC_BATTERY_TYPE},  {&LoadedPanel::basic, BASIC_AIRFRAME_5},
        {&LoadedPanel::basic, BASIC_RECEIVER_2},    {&LoadedPanel::basic, BASIC_BYTE_SETTING},
        {&LoadedPanel::gain, GAIN_HEIGHT},
        {&LoadedPanel::gain, GAIN_GPS},             {&LoadedPanel::gain, GAIN_ATTITUDE},
        {&LoadedPanel::gain, GAIN_INFO_1},          {&LoadedPanel::sensor, SENSOR_VALUE_1},
    };
    for (const auto &r : read)
        EXPECT_EQ(StateOf(later.*r.page, r.control), StateOf(whole.*r.page, r.control)) << "control " << r.control;
    DiscardPanel(later.panel);
    DiscardPanel(whole.panel);
}

}  // namespace
