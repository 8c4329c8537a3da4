// A light reading of a Designer form, without building a widget: the
// elements with their attributes, texts and byte ranges.  Start-up checks a
// panel against the control table on it, and cuts the form into the parts
// that the runtime builds one at a time (the window itself, then the
// content of each tab page).  No Qt: plain bytes in, plain records out.
//
// The reader takes well-formed XML 1.0 in UTF-8: elements, attributes,
// character and entity references (the five predefined entities and
// numeric ones), comments, processing instructions and CDATA sections.  It
// refuses a document type declaration, names outside ASCII letters, digits,
// '_', '-' and '.', and nesting deeper than FORM_MAX_DEPTH.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum { FORM_MAX_DEPTH = 200 };

// One element of a form.
struct FormElement {
    std::string_view name;       // tag name, a view into the scanned bytes
    int parent = -1;             // index of the enclosing element; -1 for the root
    int firstChild = -1;         // first child element; -1 for none
    int nextSibling = -1;        // next element of the same parent; -1 for none
    size_t begin = 0, end = 0;   // its bytes: from its '<' to just past its end
    std::vector<std::pair<std::string_view, std::string>> attributes;  // values decoded
    std::string text;            // its character data, decoded (CDATA included)
    bool markup = false;         // holds a comment, a processing instruction or
                                 // a CDATA section
};

// A form as read: its elements in document order, [0] the root.
struct FormScan {
    std::vector<FormElement> elements;
};

// Reads `xml`.  Returns false, with *error saying why in a few words ("an
// end tag does not match at byte 120"), when the bytes are no well-formed
// XML the reader takes; `out` then holds what was read before.  The views
// in `out` point into `xml`, which must outlive them.
bool ScanForm(std::string_view xml, FormScan *out, std::string *error);

// The decoded value of attribute `name` of `element`; nullptr for none.
const std::string *FormAttribute(const FormElement &element, std::string_view name);

// The first child element of `parent` named `name` whose attribute "name"
// is `value` (any when `value` is empty); -1 for none.
int FormChild(const FormScan &scan, int parent, std::string_view name, std::string_view value = {});

// The text of property `name` of widget element `widget`: the character
// data of the property's one value element (<string>, <cstring>, <bool>,
// <number>, <enum>, ...); nullptr when the widget has no such property.
const std::string *FormProperty(const FormScan &scan, int widget, std::string_view name);

// For each element: true when it and everything under it is of the plain
// kinds that Designer writes and that the form loader reads: the form (its
// class, custom widgets, no resources or connections), widgets, layouts
// and their items, spacers, and properties
// holding strings, numbers, truth values, enumerations, sets, cursor
// shapes, rectangles, points, sizes, size policies and fonts, with the
// attributes the loader knows, and nothing else: no comment, no processing
// instruction, no CDATA section, no text between elements.  A form part
// that is plain can be built long after the form was read, since the
// loader takes it whatever the rest of the form holds.
std::vector<char> PlainParts(const FormScan &scan);
