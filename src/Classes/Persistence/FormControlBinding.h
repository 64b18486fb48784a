#pragma once

// Form control binding: the controls of a form show the persistent fields of
// an object and write the edited values back, without code per control.
//
// Links. A form is a described class (Foundation/ClassInfo.h) whose control
// members are fields carrying a LinkToAttribute; its Field is the Key of the
// object's persistent field the control shows:
//
//   b.Field("fTitleEdit", &TItemPage::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
//
// The links live in the form's run-time description rather than in dynamic
// properties or object names: the description is the one place where fields
// carry attributes, a control may carry several links each with its own
// DefaultValue and EnumValue, and a form inherits its base form's links.
// Every call walks the form's fields in its storage order (own fields first,
// then each ancestor's) and each link in declaration order. A link whose
// Field is no Key of the object's field list binds nothing, and neither does
// a control member that holds no control (a form may leave out controls it
// does not need).
//
// Controls and what they carry, loading (field to control) / saving:
//   QLineEdit           the field as text, empty when that text is the link's
//                       DefaultValue / the text, DefaultValue when empty
//   QPlainTextEdit      as QLineEdit / the text as it stands
//   QComboBox editable  as QLineEdit / the current text as it stands
//   QComboBox           the current index
//   QCheckBox           checked exactly when the check state is Qt::Checked
//   QRadioButton        checked exactly when the field equals EnumValue /
//                       EnumValue when checked; an unchecked one writes nothing
//   QButtonGroup        the position of the checked button in buttons(), -1
//                       for none (the radio group)
//   QSpinBox            the value
// A linked control of another class (a QDoubleSpinBox too: bound values are
// integers, text or check states) raises ELinkedControlError
// "Cannot use LinkTo with <class name>", on loading and on saving.
//
// Values convert to the type needed, in this order:
// - a field without a scalar value (bytes, nested object, control) fails;
// - the same type is taken unchanged;
// - Integer, an enumeration or Boolean (the enumeration False, True) take an
//   Integer, enumeration or Boolean value within their range (Integer the
//   32-bit range, an enumeration its ordinals); Integer also takes decimal
//   text and a floating-point value rounded half to even;
// - Double and TDateTime take an Integer or a floating-point value; Double
//   also takes a number text with "." or "," as decimal separator;
// - String takes an Integer as decimal text;
// - anything else fails.
// The text of a field for the text controls: strings as they are, integers in
// decimal, floats in the shortest "." text that reads back to the same value
// (whatever the locale, so DefaultValue texts compare alike everywhere),
// Booleans and enumerations by value name, sets as "[name,name]", date-times
// as ISO text. Enumerations, Booleans, sets and date-times are shown in text
// controls but not taken back from text.
//
// Loading a field that does not convert raises EConvertError
// "Cannot convert <type> to <type> for LinkTo '<Field>'"; controls handled
// before keep what they were given. Saving never fails on a conversion: an
// Integer field with a PersistentIntegerAttribute takes its default from text
// that is no number (an empty or mistyped box), any other field is left as it
// is. A field is written only when the new value differs from its value, and
// then its attribute's Change bits are added.
//
// Controls are GUI objects: call these on the GUI thread.

#include "Classes/Persistence/Serializer.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/Exceptions.h"

#include <QtGlobal>

class TUpdateObject;

// A linked control of a class that cannot be bound.
KV_DECLARE_EXCEPTION(ELinkedControlError, Exception)

// Sets every linked control from the first entry of iFieldList whose Key is
// the link's Field.
void LoadLinkedControls(TConstObjectAddress iForm, TConstObjectAddress iObject, const TFieldInfoList& iFieldList);

// Stores every linked control into each entry of iFieldList whose Key is the
// link's Field, and ORs the Change bits of the fields that changed into
// ioChanges. Locks nothing.
void SaveLinkedControls(TConstObjectAddress iForm, TObjectAddress iObject, const TFieldInfoList& iFieldList,
                        quint32& ioChanges);

// What dialogs and edit pages call, with the object's persistent fields in
// their storage order. Loading runs under the object's read lock; saving in
// one update, whose change message carries the bits of the fields that
// changed (none when nothing did), also when a control fails part way.
void LoadControlsFromObject(TConstObjectAddress iForm, TUpdateObject& iObject);
void SaveControlsToObject(TConstObjectAddress iForm, TUpdateObject& iObject);
