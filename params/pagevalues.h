// The page values: one row for every value that BASIC_PAGE and GAIN_PAGE
// show, with the control that shows it, its ConfigData field, its field in
// the settings record Para and its factory value.  The write, the
// read-back, the file save and load, the factory reset, the language
// carry-over and the comparison with the controller all loop over this one
// table, so a value added to the program is one record field and one row.
#pragma once

#include "files/para.h"
#include "params/config.h"

#include <cstddef>
#include <cstdint>

// What a row stands for.
enum PageValueKind {
    VALUE_SELECTION,  // a radio group of `count` buttons from `control` on
    VALUE_NUMERIC,    // a numeric, truncated to its field by every path
    VALUE_WHOLE,      // a whole-number numeric: a typed decimal goes to the
                      // nearest whole number, every other path truncates
    VALUE_INFO,       // a display of a value the controller reports; never
                      // sent, saved or compared
    VALUE_CONSTANT,   // a record field without control, always `factory`
                      // when saved or reset (the spare fields)
};

// How the row's value is held in Para.
enum ParaKind {
    PARA_NONE,        // no field in Para
    PARA_U8,
    PARA_U16,         // a selection, or a whole number (low 16 bits)
    PARA_I32,
    PARA_F32,
    PARA_F32_TRIPLE,  // three equal f32 elements; element 0 is loaded
    PARA_F32_SEVEN,   // seven f32 elements, all `factory`
};

// A row names its fields (designated initializers, in this order); a field
// a row leaves out takes the default given here.
struct PageValue {
    PageValueKind kind;
    int *page = nullptr;         // &BASIC_PAGE or &GAIN_PAGE, read at each use
    int control = 0;             // the numeric, display or first button
    int count = 0;               // buttons of a selection group, else 0
    const char *englishName = "";  // as a message names the setting
    const char *chineseName = "";
    const char *unit = "";       // shown after the value in a message, or ""
    size_t configOffset = 0;     // offset of the ConfigData field
    FieldKind fieldKind = FIELD_U8;  // its width: u8 for the selections
    unsigned scale = 1;          // ConfigData field = shown value x scale
    size_t paraOffset;           // offset of the Para field
    ParaKind paraKind;
    unsigned paraScale = 1;      // Para field = shown value x paraScale
    double factory = 0;          // the factory value as the control shows it
    unsigned unchosenDefault = 0;  // selections: what a write or save takes for 0
    int otherDisplay = 0;        // selections: the text display beside the
                                 // group that names a value no button
                                 // stands for (the controller's airframe 9)
    const char *englishOther = "";  // its text, %u the value
    const char *chineseOther = "";
};

enum { PAGE_VALUE_COUNT = 22 };  // rows of PAGE_VALUES
extern const PageValue PAGE_VALUES[PAGE_VALUE_COUNT];

// The row of `control` (a numeric, display or the first button of a group),
// or nullptr.
const PageValue *FindPageValue(int control);

// The row's ConfigData field of `config` as 16 bits (selections and
// numerics; 0 for other rows), and the storing of such bits.
uint16_t ConfigFieldBits(const PageValue &row, const ConfigRecord &config);
void StoreConfigFieldBits(const PageValue &row, uint16_t bits, ConfigRecord *config);

// What a write would send for a selection or numeric row now, as 16 bits:
// the selection (its default when nothing is chosen) or the numeric's
// value on the pages converted to its field (ControlToField).
uint16_t PageFieldBits(const PageValue &row);

// The value a selection row takes when nothing has been chosen (0): airframe
// 1, receiver 2, failsafe 1.  Any other value is returned unchanged.
unsigned SelectionOrDefault(const PageValue &row, unsigned chosen);

// Sets the `count` buttons from `firstButton` on (consecutive control ids
// on BASIC_PAGE, numbers 1 to count) in ascending order: the button of
// number `chosen` to 1, every other to 0, so that a `chosen` outside 1 to
// count (0: nothing chosen, or a value no button stands for) lights none.
// No record changes.
void ShowSelection(int firstButton, int count, unsigned chosen);

// The line beside a selection group (row.otherDisplay): shown with
// "Airframe 9 — not one of these" / "机型 9 — 不在上列之中" (the row's
// texts, in the language of LanguageSetting) while the group's ConfigData
// field holds a value that no button stands for, hidden while it holds 0
// or a button's number.  No record changes.
void ShowSelectionLine(const PageValue &row);

// ShowSelectionLine for every selection row.
void ShowSelectionLines(void);

// Makes `chosen` the selection of a group in both records and on its
// buttons: the Para field takes it at its own width, the ConfigData field
// its low byte, and the buttons light the button of that number alone (in
// ascending order), none for a value no button stands for; the line beside
// the group follows (ShowSelectionLine).
void SetSelection(const PageValue &row, unsigned chosen);

// The integer field a numeric stands for, as the write converts it
// (ControlToField), but brought into the field's range instead of cut to
// its width.  Returns true when the value was in range; false (with the
// nearest field value in *bits) when it was not or is not a number.
bool ControlToFieldInRange(double shown, unsigned scale, FieldKind kind, uint16_t *bits);

// Writes `value` into a numeric of the pages, first widening its limits
// just as far as needed to hold it, so that no limit left from an earlier
// state moves the value.
void ShowNumericExactly(int page, int control, double value);

// The text a message or a mark shows for a numeric field or selection:
// "14.90 V", "-3" (the field's decimals, then the row's unit); a selection
// by the caption of its button on the current pages ("Octo +"), or by its
// number when no button stands for it ("9").
void FormatFieldValue(const PageValue &row, uint16_t bits, char *text, size_t size);
