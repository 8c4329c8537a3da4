// The light reader of the forms (ui/formscan.h): what it takes and what it
// refuses, the elements it gives, and which parts of a form it judges
// plain enough to be built after the form was read.
#include "ui/formscan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Scanned(const std::string &xml, FormScan *scan)
{
    std::string error;
    return ScanForm(xml, scan, &error) ? "" : error;
}

TEST(FormScan, TakesWellFormedXmlAndRefusesTheRest)
{
    std::string nested, closing;
    for (int i = 0; i <= FORM_MAX_DEPTH; ++i) {
        nested += "<a>";
        closing += "</a>";
    }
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
        if (c.fault.empty())
            EXPECT_EQ(error, "") << c.xml;
        else
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.xml << " gave: " << error;
    }
}

TEST(FormScan, GivesEachElementItsPlaceTextAndAttributes)
{
    const std::string xml =
        "<ui version=\"4.0\"><widget class=\"QLabel\" name=\"a&amp;b\">"
        "<property name=\"text\"><string>x &lt; y\r\nz</string></property>"
        "<property name=\"tip\" stdset=\"0\"><string notr=\"true\"><![CDATA[<i>]]></string></property>"
        "</widget><class>Main\tPanel</class></ui>";
    FormScan scan;
    ASSERT_EQ(Scanned(xml, &scan), "");
    ASSERT_EQ(scan.elements.size(), 7u);
    const FormElement &widget = scan.elements[1];
    EXPECT_EQ(widget.name, "widget");
    EXPECT_EQ(widget.parent, 0);
    EXPECT_EQ(*FormAttribute(widget, "name"), "a&b");
    EXPECT_EQ(FormAttribute(widget, "missing"), nullptr);
    EXPECT_EQ(xml.substr(widget.begin, widget.end - widget.begin).substr(0, 8), "<widget ");
    EXPECT_EQ(xml.substr(widget.end - 9, 9), "</widget>");
    EXPECT_EQ(*FormProperty(scan, 1, "text"), "x < y\nz");
    EXPECT_EQ(*FormProperty(scan, 1, "tip"), "<i>");
    EXPECT_EQ(FormProperty(scan, 1, "font"), nullptr);
    EXPECT_EQ(FormChild(scan, 0, "class"), 6);
    EXPECT_EQ(scan.elements[6].text, "Main\tPanel");
    EXPECT_EQ(scan.elements[1].nextSibling, 6);
    EXPECT_EQ(FormChild(scan, 1, "property", "tip"), 4);
}

TEST(FormScan, JudgesWhatTheFormLoaderTakesWhenBuiltLater)
{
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
    };
    for (const auto &c : cases) {
        FormScan scan;
        const std::string xml = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"p\">" + c.content +
                                "</widget><customwidgets><customwidget><class>Led</class><extends>QWidget</extends>"
                                "<header>w.h</header></customwidget></customwidgets></ui>";
        ASSERT_EQ(Scanned(xml, &scan), "") << c.content;
        const std::vector<char> plain = PlainParts(scan);
        EXPECT_EQ(plain[2] != 0 && (scan.elements[2].nextSibling < 0 || plain[size_t(scan.elements[2].nextSibling)] != 0),
                  c.plain)
            << c.content;
        EXPECT_EQ(plain[0] != 0, c.plain) << "the whole form: " << c.content;
    }
}

}  // namespace
