/*
 * Checks the binding between form controls and the persistent fields of an object. A control
 * member carries a link with an attribute name, and that name picks the field: loading copies
 * field values into the controls, saving copies them back and collects the bits of the fields
 * whose value changed. Most tests run on a plain record through Load and Save; the last two use an
 * update object, where saving also locks and sends a change message. Saving reads whatever the
 * controls hold at that moment, so a test that wants the other fields kept loads the form first.
 */
#include "Classes/Persistence/FormControlBinding.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/Set.h"
#include "Support/ScopedLocale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <ostream>
#include <utility>

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

namespace {

// The ordinals 0, 1 and 2 matter: radio buttons are linked by them, and a combo box stands for
// them by its item index.
KV_ENUM(TSampleMode, quint8, smOff, smOn, smAuto)
using TSampleModes = TSet<TSampleMode>;

// One bit for each field, so that the result of a save can be compared with an OR of the fields
// expected to change.
constexpr quint32 cdTitle = 0x1;
constexpr quint32 cdComment = 0x2;
constexpr quint32 cdArtist = 0x4;
constexpr quint32 cdCount = 0x8;
constexpr quint32 cdColor = 0x10;
constexpr quint32 cdRatio = 0x20;
constexpr quint32 cdEnabled = 0x40;
constexpr quint32 cdMode = 0x80;
constexpr quint32 cdFallback = 0x100;
constexpr quint32 cdChannel = 0x200;
constexpr quint32 cdPriority = 0x400;
constexpr quint32 cdModes = 0x800;
constexpr quint32 cdStart = 0x1000;
constexpr quint32 cdUnlinked = 0x2000;

// Differs from the 0 of a new record and from the 42 of a filled one, so a stored default can be
// told from both an untouched and a zeroed field.
constexpr qint32 cCountDefault = 10;

// The edited object: a described record with a persistent field of each kind.
struct TSampleRecord
{
    KV_RECORD(TSampleRecord)

    QString fTitle;
    QString fComment;
    QString fArtist;
    qint32 fCount = 0;
    TColor fColor = 0;
    double fRatio = 0.0;
    bool fEnabled = false;
    TSampleMode fMode = smOff;
    TSampleMode fFallback = smOff;
    qint32 fChannel = 0;
    qint32 fPriority = 0;
    TSampleModes fModes;
    TDateTime fStart;
    // No form links to this field, so its value has to come through a save unchanged.
    QString fUnlinked;

    // Compares member by member, so a test on the whole record also catches a save that alters a
    // field without reporting its bit.
    friend bool operator==(const TSampleRecord&, const TSampleRecord&) = default;
};

KV_DEFINE_CLASS(TSampleRecord, [](TClassInfoBuilder<TSampleRecord>& b) {
    // Links refer to the attribute's name, here "Title", and not to the member name "fTitle". The
    // last argument is the bit that a save reports when this field changes.
    b.Field("fTitle", &TSampleRecord::fTitle,
            PersistentStringAttribute(QStringLiteral("Title"), QString(), false, 0, cdTitle));
    b.Field("fComment", &TSampleRecord::fComment,
            PersistentStringAttribute(QStringLiteral("Comment"), QString(), false, 0, cdComment));
    b.Field("fArtist", &TSampleRecord::fArtist,
            PersistentStringAttribute(QStringLiteral("Artist"), QString(), false, 0, cdArtist));
    b.Field("fCount", &TSampleRecord::fCount,
            PersistentIntegerAttribute(QStringLiteral("Count"), cCountDefault, false, 0, cdCount));
    b.Field("fColor", &TSampleRecord::fColor,
            PersistentColorAttribute(QStringLiteral("Color"), clNone, false, 0, cdColor));
    b.Field("fRatio", &TSampleRecord::fRatio,
            PersistentFloatAttribute(QStringLiteral("Ratio"), 0.0, false, 0, cdRatio));
    b.Field("fEnabled", &TSampleRecord::fEnabled,
            PersistentOnOffAttribute(QStringLiteral("Enabled"), false, false, 0, cdEnabled));
    b.Field("fMode", &TSampleRecord::fMode,
            PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("Off"), false, 0, cdMode));
    b.Field("fFallback", &TSampleRecord::fFallback,
            PersistentEnumAttribute(QStringLiteral("Fallback"), QStringLiteral("Off"), false, 0, cdFallback));
    b.Field("fChannel", &TSampleRecord::fChannel,
            PersistentIntegerAttribute(QStringLiteral("Channel"), 0, false, 0, cdChannel));
    b.Field("fPriority", &TSampleRecord::fPriority,
            PersistentIntegerAttribute(QStringLiteral("Priority"), 0, false, 0, cdPriority));
    b.Field("fModes", &TSampleRecord::fModes,
            PersistentEnumSetAttribute(QStringLiteral("Modes"), QString(), QString(), false, 0, cdModes));
    b.Field("fStart", &TSampleRecord::fStart,
            PersistentDateTimeAttribute(QStringLiteral("Start"), TDateTime(), false, 0, cdStart));
    b.Field("fUnlinked", &TSampleRecord::fUnlinked,
            PersistentStringAttribute(QStringLiteral("Unlinked"), QString(), false, 0, cdUnlinked));
})

const TFieldInfoList& SampleFields()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const TFieldInfoList fields = GetPersistentFields(ClassOf<TSampleRecord>());
    return fields;
}

// Gives each field a value other than the one a new record has, so that a control or field that
// was skipped shows up in a comparison. Callers get a copy of their own and may edit it freely.
TSampleRecord FilledRecord()
{
    TSampleRecord record;
    record.fTitle = QStringLiteral("News");
    record.fComment = QStringLiteral("Line 1\nLine 2");
    record.fArtist = QStringLiteral("Band");
    record.fCount = 42;
    record.fColor = 0x123456;
    record.fRatio = 2.5;
    record.fEnabled = true;
    record.fMode = smAuto;
    record.fFallback = smOn;
    record.fChannel = 1;
    record.fPriority = 7;
    record.fModes = {smOn, smAuto};
    record.fStart = TDateTime::Encode({2024, 3, 1, 12, 30, 0, 0});
    record.fUnlinked = QStringLiteral("hidden");
    return record;
}

// The form can be const although its controls are filled: the members are pointers, and constness
// of the form does not extend to the widgets they point to.
void Load(const auto& iForm, const TSampleRecord& iRecord)
{
    LoadLinkedControls(AddressOf(iForm), AddressOf(iRecord), SampleFields());
}

// The bits are added to the caller's variable, so it starts at zero here and the result describes
// this one save.
quint32 Save(const auto& iForm, TSampleRecord& ioRecord)
{
    quint32 changes = 0;
    SaveLinkedControls(AddressOf(iForm), AddressOf(ioRecord), SampleFields(), changes);
    return changes;
}

// A form with a control of every kind that binds, and the controls that
// must stay untouched: one without a link, one whose link names no field,
// and a linked member the form never created.
class TAllKindsForm : public QWidget
{
    KV_ROOT_CLASS(TAllKindsForm)

public:
    TAllKindsForm()
    {
        // Lets the box show "Band", which is not among its items; a box that is not editable can
        // show only an item it has.
        fArtistCombo->setEditable(true);
        // The item order has to follow the enumeration's ordinals, as the value is matched by
        // index. The texts differ from the enumerators' names and play no part.
        fFallbackCombo->addItems({QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Auto")});
        // A spin box runs from 0 to 99 by default and would clamp the -5 that a test sets to 0.
        fPrioritySpin->setRange(-100, 100);
        // Added without ids, the buttons get negative ones from Qt. The channel value therefore
        // means the button's position in the group: 0, 1 or 2.
        for (int i = 0; i < 3; ++i)
            fChannelGroup->addButton(new QRadioButton(fChannelPanel));
    }

    // The controls are children of the form, which deletes them. Their initialisers run before the
    // constructor's body, which already uses several of them.
    QLineEdit* fTitleEdit = new QLineEdit(this);
    QPlainTextEdit* fCommentMemo = new QPlainTextEdit(this);
    QComboBox* fArtistCombo = new QComboBox(this);
    QLineEdit* fCountEdit = new QLineEdit(this);
    QLineEdit* fColorEdit = new QLineEdit(this);
    QLineEdit* fRatioEdit = new QLineEdit(this);
    QCheckBox* fEnabledCheck = new QCheckBox(this);
    QRadioButton* fModeOff = new QRadioButton(this);
    QRadioButton* fModeOn = new QRadioButton(this);
    QRadioButton* fModeAuto = new QRadioButton(this);
    QComboBox* fFallbackCombo = new QComboBox(this);
    // Parent of the channel buttons. It keeps them apart from the mode buttons, because radio
    // buttons under one parent exclude each other.
    QWidget* fChannelPanel = new QWidget(this);
    QButtonGroup* fChannelGroup = new QButtonGroup(this);
    QSpinBox* fPrioritySpin = new QSpinBox(this);
    QLineEdit* fUnlinkedEdit = new QLineEdit(this);
    QLineEdit* fOrphanEdit = new QLineEdit(this);
    QLineEdit* fAbsentEdit = nullptr;

    // Takes a position in the group, the same number that the Channel field holds; it must be 0 to
    // 2.
    QAbstractButton* ChannelButton(int iIndex) const { return fChannelGroup->buttons().at(iIndex); }
};

KV_DEFINE_CLASS(TAllKindsForm, [](TClassInfoBuilder<TAllKindsForm>& b) {
    using F = TAllKindsForm;
    // The link's second argument is the text that stands for an empty box: a title equal to
    // "(none)" is shown as nothing. The third is the ordinal a radio button stands for.
    b.Field("fTitleEdit", &F::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QStringLiteral("(none)"), 0));
    b.Field("fCommentMemo", &F::fCommentMemo, LinkToAttribute(QStringLiteral("Comment"), QStringLiteral("-"), 0));
    b.Field("fArtistCombo", &F::fArtistCombo, LinkToAttribute(QStringLiteral("Artist"), QStringLiteral("?"), 0));
    b.Field("fCountEdit", &F::fCountEdit, LinkToAttribute(QStringLiteral("Count"), QString(), 0));
    b.Field("fColorEdit", &F::fColorEdit, LinkToAttribute(QStringLiteral("Color"), QString(), 0));
    b.Field("fRatioEdit", &F::fRatioEdit, LinkToAttribute(QStringLiteral("Ratio"), QStringLiteral("0"), 0));
    b.Field("fEnabledCheck", &F::fEnabledCheck, LinkToAttribute(QStringLiteral("Enabled"), QString(), 0));
    // Three members share one field and differ by ordinal. Loading checks the button whose ordinal
    // equals the field, and saving takes the ordinal of the checked one.
    b.Field("fModeOff", &F::fModeOff, LinkToAttribute(QStringLiteral("Mode"), QString(), smOff));
    b.Field("fModeOn", &F::fModeOn, LinkToAttribute(QStringLiteral("Mode"), QString(), smOn));
    b.Field("fModeAuto", &F::fModeAuto, LinkToAttribute(QStringLiteral("Mode"), QString(), smAuto));
    b.Field("fFallbackCombo", &F::fFallbackCombo, LinkToAttribute(QStringLiteral("Fallback"), QString(), 0));
    // The link sits on the group, which is no widget itself; the single buttons have no links.
    b.Field("fChannelGroup", &F::fChannelGroup, LinkToAttribute(QStringLiteral("Channel"), QString(), 0));
    b.Field("fPrioritySpin", &F::fPrioritySpin, LinkToAttribute(QStringLiteral("Priority"), QString(), 0));
    b.Field("fUnlinkedEdit", &F::fUnlinkedEdit);
    b.Field("fOrphanEdit", &F::fOrphanEdit, LinkToAttribute(QStringLiteral("NoSuchField"), QString(), 0));
    // Shares "Title" with a control that exists. The null member has to be passed over on loading
    // and on saving, and must not disturb the title.
    b.Field("fAbsentEdit", &F::fAbsentEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
})

// Text boxes for the fields that are shown as text but not taken back.
class TTextForm : public QWidget
{
    KV_ROOT_CLASS(TTextForm)

public:
    QLineEdit* fEnabledEdit = new QLineEdit(this);
    QLineEdit* fModeEdit = new QLineEdit(this);
    QLineEdit* fModesEdit = new QLineEdit(this);
    QLineEdit* fStartEdit = new QLineEdit(this);
};

// Links a line edit to a Boolean, an enumeration, a set and a date-time, types for which saving
// does not parse the text back.
KV_DEFINE_CLASS(TTextForm, [](TClassInfoBuilder<TTextForm>& b) {
    b.Field("fEnabledEdit", &TTextForm::fEnabledEdit, LinkToAttribute(QStringLiteral("Enabled"), QString(), 0));
    b.Field("fModeEdit", &TTextForm::fModeEdit, LinkToAttribute(QStringLiteral("Mode"), QString(), 0));
    b.Field("fModesEdit", &TTextForm::fModesEdit, LinkToAttribute(QStringLiteral("Modes"), QString(), 0));
    b.Field("fStartEdit", &TTextForm::fStartEdit, LinkToAttribute(QStringLiteral("Start"), QString(), 0));
})

// Two radio buttons for an enumeration of three values.
class TRadioForm : public QWidget
{
    KV_ROOT_CLASS(TRadioForm)

public:
    QRadioButton* fOff = new QRadioButton(this);
    QRadioButton* fOn = new QRadioButton(this);
};

KV_DEFINE_CLASS(TRadioForm, [](TClassInfoBuilder<TRadioForm>& b) {
    b.Field("fOff", &TRadioForm::fOff, LinkToAttribute(QStringLiteral("Mode"), QString(), smOff));
    b.Field("fOn", &TRadioForm::fOn, LinkToAttribute(QStringLiteral("Mode"), QString(), smOn));
})

// A base form and a form derived from it; the derived one adds a spinner
// that shows two fields.
class TBaseForm : public QWidget
{
    KV_ROOT_CLASS(TBaseForm)

public:
    QLineEdit* fTitleEdit = new QLineEdit(this);
};

KV_DEFINE_CLASS(TBaseForm, [](TClassInfoBuilder<TBaseForm>& b) {
    b.Field("fTitleEdit", &TBaseForm::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
})

class TDerivedForm : public TBaseForm
{
    // Naming the base class here is what lets the binding reach its title edit; the derived class
    // registers only its own spinner.
    KV_CLASS(TDerivedForm, TBaseForm)

public:
    QSpinBox* fLevelSpin = new QSpinBox(this);
};

KV_DEFINE_CLASS(TDerivedForm, [](TClassInfoBuilder<TDerivedForm>& b) {
    // Both links act on the one spinner in this order. On loading, Channel overwrites what
    // Priority has just shown; on saving, both fields receive the same number.
    b.Field("fLevelSpin", &TDerivedForm::fLevelSpin, LinkToAttribute(QStringLiteral("Priority"), QString(), 0),
            LinkToAttribute(QStringLiteral("Channel"), QString(), 0));
})

// Forms that cannot be bound.
class TLabelForm : public QWidget
{
    KV_ROOT_CLASS(TLabelForm)

public:
    // Registered ahead of the label, so the title is already handled when the label raises. The
    // tests for partial loads and saves rest on this order.
    QLineEdit* fTitleEdit = new QLineEdit(this);
    QLabel* fCountLabel = new QLabel(this);
};

KV_DEFINE_CLASS(TLabelForm, [](TClassInfoBuilder<TLabelForm>& b) {
    b.Field("fTitleEdit", &TLabelForm::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
    b.Field("fCountLabel", &TLabelForm::fCountLabel, LinkToAttribute(QStringLiteral("Count"), QString(), 0));
})

class TCaptionForm : public QWidget
{
    KV_ROOT_CLASS(TCaptionForm)

public:
    // Carries a link although it is a plain string, so there is no widget class to name and the
    // error message falls back on the member's name.
    QString fCaption;
};

KV_DEFINE_CLASS(TCaptionForm, [](TClassInfoBuilder<TCaptionForm>& b) {
    b.Field("fCaption", &TCaptionForm::fCaption, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
})

class TMismatchForm : public QWidget
{
    KV_ROOT_CLASS(TMismatchForm)

public:
    QLineEdit* fTitleEdit = new QLineEdit(this);
    // Linked to a string, which does not convert to a check mark. Loading stops here, after the
    // title edit and before the spinner.
    QCheckBox* fTitleCheck = new QCheckBox(this);
    QSpinBox* fModesSpin = new QSpinBox(this);
};

KV_DEFINE_CLASS(TMismatchForm, [](TClassInfoBuilder<TMismatchForm>& b) {
    b.Field("fTitleEdit", &TMismatchForm::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
    b.Field("fTitleCheck", &TMismatchForm::fTitleCheck, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
    b.Field("fModesSpin", &TMismatchForm::fModesSpin, LinkToAttribute(QStringLiteral("Modes"), QString(), 0));
})

class TSetSpinForm : public QWidget
{
    KV_ROOT_CLASS(TSetSpinForm)

public:
    // On a form of its own, because loading TMismatchForm raises at the check box and does not get
    // as far as its spinner.
    QSpinBox* fModesSpin = new QSpinBox(this);
};

KV_DEFINE_CLASS(TSetSpinForm, [](TClassInfoBuilder<TSetSpinForm>& b) {
    b.Field("fModesSpin", &TSetSpinForm::fModesSpin, LinkToAttribute(QStringLiteral("Modes"), QString(), 0));
})

// A float shown by an integer control.
class TRatioSpinForm : public QWidget
{
    KV_ROOT_CLASS(TRatioSpinForm)

public:
    QSpinBox* fRatioSpin = new QSpinBox(this);
};

KV_DEFINE_CLASS(TRatioSpinForm, [](TClassInfoBuilder<TRatioSpinForm>& b) {
    b.Field("fRatioSpin", &TRatioSpinForm::fRatioSpin, LinkToAttribute(QStringLiteral("Ratio"), QString(), 0));
})

// A program object edited through the locking wrappers.
class TSampleItem final : public TUpdateObject
{
    KV_CLASS(TSampleItem, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    QString Title() const { return LockedRead(fTitle); }
    qint32 Count() const { return LockedRead(fCount); }
    // Passes the field's own bit along with the value, so this change is announced with the same
    // bit as one made by the binding.
    void SetTitle(const QString& iValue) { LockedWrite(fTitle, iValue, cdTitle); }

private:
    QString fTitle;
    // There is no setter for the count, so a change to it in these tests can come only from a
    // saved form.
    qint32 fCount = 0;
};

KV_DEFINE_CLASS(TSampleItem, [](TClassInfoBuilder<TSampleItem>& b) {
    // Uses the attribute names of the sample record, which lets the same forms edit this object.
    // Links to fields it does not have are skipped, just like the orphan one.
    b.Field("fTitle", &TSampleItem::fTitle,
            PersistentStringAttribute(QStringLiteral("Title"), QString(), false, 0, cdTitle));
    b.Field("fCount", &TSampleItem::fCount,
            PersistentIntegerAttribute(QStringLiteral("Count"), 0, false, 0, cdCount));
})

// Restores the default locale when the test ends, also on failure.
} // namespace

TEST(FormControlBindingTest, LoadingFillsEveryKindOfControlAndLeavesUnboundOnesAlone)
{
    TAllKindsForm form;
    // Text set before loading makes it visible if a control without a usable link were cleared.
    form.fUnlinkedEdit->setText(QStringLiteral("keep"));
    form.fOrphanEdit->setText(QStringLiteral("orphan"));

    Load(form, FilledRecord());

    EXPECT_EQ(form.fTitleEdit->text(), QStringLiteral("News"));
    EXPECT_EQ(form.fCommentMemo->toPlainText(), QStringLiteral("Line 1\nLine 2"));
    EXPECT_EQ(form.fArtistCombo->currentText(), QStringLiteral("Band"));
    EXPECT_EQ(form.fCountEdit->text(), QStringLiteral("42"));
    // The colour appears as its plain decimal number: 0x123456 gives 1193046.
    EXPECT_EQ(form.fColorEdit->text(), QString::number(0x123456));
    EXPECT_EQ(form.fRatioEdit->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(form.fEnabledCheck->isChecked());
    EXPECT_FALSE(form.fModeOff->isChecked());
    EXPECT_FALSE(form.fModeOn->isChecked());
    EXPECT_TRUE(form.fModeAuto->isChecked());
    // smOn has ordinal 1, which selects the second item.
    EXPECT_EQ(form.fFallbackCombo->currentIndex(), 1);
    EXPECT_EQ(form.fChannelGroup->checkedButton(), form.ChannelButton(1));
    EXPECT_EQ(form.fPrioritySpin->value(), 7);
    EXPECT_EQ(form.fUnlinkedEdit->text(), QStringLiteral("keep"));
    EXPECT_EQ(form.fOrphanEdit->text(), QStringLiteral("orphan"));
}

TEST(FormControlBindingTest, SavingStoresEditedControlsAndAddsTheBitsOfChangedFieldsOnly)
{
    TAllKindsForm form;
    const TSampleRecord original = FilledRecord();
    Load(form, original);

    // Saved untouched, every value reads back as it was.
    TSampleRecord record = original;
    // Guards against values that lose something on the way through a control, such as digits of
    // the ratio or the line break in the comment.
    EXPECT_EQ(Save(form, record), 0u);
    EXPECT_EQ(record, original);

    form.fTitleEdit->setText(QStringLiteral("Weather"));
    form.fCommentMemo->setPlainText(QStringLiteral("Memo"));
    form.fArtistCombo->setEditText(QStringLiteral("Choir"));
    form.fCountEdit->setText(QStringLiteral("17"));
    form.fRatioEdit->setText(QStringLiteral("0.75"));
    form.fEnabledCheck->setChecked(false);
    // Checking this button also unchecks fModeAuto, since radio buttons with the same parent are
    // exclusive by default. Saving thus finds one checked button.
    form.fModeOn->setChecked(true);
    form.fFallbackCombo->setCurrentIndex(2);
    form.ChannelButton(2)->setChecked(true);
    form.fPrioritySpin->setValue(-5);
    // These two edits must leave no trace, neither in the bits nor in the record.
    form.fUnlinkedEdit->setText(QStringLiteral("typed"));
    form.fOrphanEdit->setText(QStringLiteral("typed"));

    // The colour is linked too but was not edited, so its bit has to be missing from the result.
    EXPECT_EQ(Save(form, record), cdTitle | cdComment | cdArtist | cdCount | cdRatio | cdEnabled | cdMode |
                                      cdFallback | cdChannel | cdPriority);
    TSampleRecord expected = original;
    expected.fTitle = QStringLiteral("Weather");
    expected.fComment = QStringLiteral("Memo");
    expected.fArtist = QStringLiteral("Choir");
    expected.fCount = 17;
    expected.fRatio = 0.75;
    expected.fEnabled = false;
    expected.fMode = smOn;
    expected.fFallback = smAuto;
    expected.fChannel = 2;
    expected.fPriority = -5;
    EXPECT_EQ(record, expected);
}

TEST(FormControlBindingTest, IntegerTextThatIsNoNumberStoresTheDeclaredDefault)
{
    struct TRow
    {
        const char* Name;
        QString CountText;
        qint32 ExpectedCount;
    };
    const QList<TRow> rows{
        {"number", QStringLiteral("42"), 42},
        {"negative", QStringLiteral("-7"), -7},
        {"empty box", QString(), cCountDefault},
        {"letters", QStringLiteral("abc"), cCountDefault},
        {"fraction", QStringLiteral("4.5"), cCountDefault},
        {"beyond 32 bits", QStringLiteral("99999999999"), cCountDefault},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new form and record for each row, so that a default stored by one row is not the
        // starting value of the next.
        TAllKindsForm form;
        TSampleRecord record = FilledRecord();
        Load(form, record);
        form.fCountEdit->setText(row.CountText);

        const quint32 changes = Save(form, record);

        EXPECT_EQ(record.fCount, row.ExpectedCount);
        // The record starts at 42, so the bit depends on the stored value and not on the typing:
        // "42" reports nothing, while "abc" stores 10 and reports the count. Text beyond the
        // 32-bit range counts as no number and is not clamped.
        EXPECT_EQ(changes, row.ExpectedCount == 42 ? 0u : cdCount);
    }

    // A colour is an Integer without a PersistentIntegerAttribute: it keeps its value.
    TAllKindsForm form;
    TSampleRecord record = FilledRecord();
    Load(form, record);
    form.fColorEdit->setText(QStringLiteral("abc"));
    EXPECT_EQ(Save(form, record), 0u);
    EXPECT_EQ(record.fColor, FilledRecord().fColor);
}

TEST(FormControlBindingTest, RadioButtonsShowAndStoreTheOrdinalTheyStandFor)
{
    TAllKindsForm form;
    TSampleRecord record = FilledRecord();
    // smOn comes twice, so the buttons are also seen going back from a later value to an earlier
    // one.
    for (const TSampleMode mode : {smOff, smOn, smAuto, smOn}) {
        SCOPED_TRACE(EnumName(mode).toStdString());
        record.fMode = mode;
        Load(form, record);
        EXPECT_EQ(form.fModeOff->isChecked(), mode == smOff);
        EXPECT_EQ(form.fModeOn->isChecked(), mode == smOn);
        EXPECT_EQ(form.fModeAuto->isChecked(), mode == smAuto);
    }

    // The loop left the record at smOn, so checking the first button is a real change.
    form.fModeOff->setChecked(true);
    EXPECT_EQ(Save(form, record), cdMode);
    EXPECT_EQ(record.fMode, smOff);

    // No button stands for smAuto: loading it leaves none checked, and with
    // none checked nothing is stored.
    TRadioForm radios;
    // Checked beforehand so that loading has something to clear. Qt ignores setChecked(false) on
    // the checked button of an exclusive set, so clearing it takes more than that call.
    radios.fOn->setChecked(true);
    record.fMode = smAuto;
    Load(radios, record);
    EXPECT_FALSE(radios.fOff->isChecked());
    EXPECT_FALSE(radios.fOn->isChecked());
    EXPECT_EQ(Save(radios, record), 0u);
    EXPECT_EQ(record.fMode, smAuto);
}

TEST(FormControlBindingTest, DefaultValueTextsShowAsEmptyBoxes)
{
    TAllKindsForm form;
    TSampleRecord record = FilledRecord();
    // Equals the default text in the link of fTitleEdit, and the comment below equals that of its
    // memo, so both should appear blank.
    record.fTitle = QStringLiteral("(none)");
    record.fComment = QStringLiteral("-");
    // Matches the link's default "0", so the box is blank instead of showing a zero.
    record.fRatio = 0.0;
    Load(form, record);
    EXPECT_EQ(form.fTitleEdit->text(), QString());
    EXPECT_EQ(form.fCommentMemo->toPlainText(), QString());
    EXPECT_EQ(form.fRatioEdit->text(), QString());

    // An empty edit box stands for the default again; a memo stores what it holds.
    EXPECT_EQ(Save(form, record), cdComment);
    // The blank box turned back into "(none)", the value the record already had, so no title bit
    // was reported. The memo has no such way back: its "-" became an empty string, which is a
    // change.
    EXPECT_EQ(record.fTitle, QStringLiteral("(none)"));
    EXPECT_EQ(record.fRatio, 0.0);
    EXPECT_EQ(record.fComment, QString());
}

TEST(FormControlBindingTest, FloatTextsUseAPointAndReadEitherSeparatorWhateverTheLocale)
{
    // German writes a decimal comma, so a conversion that followed the locale would show a comma
    // here and fail the checks on the point.
    const TScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    TAllKindsForm form;
    TSampleRecord record = FilledRecord();

    // The shortest text that reads back exactly: a load and save changes nothing.
    record.fRatio = 0.1 + 0.2;
    Load(form, record);
    // The sum is not the double nearest to 0.3. Shorter text such as "0.3" would read back as a
    // different number and turn an untouched save into a change.
    EXPECT_EQ(form.fRatioEdit->text(), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(Save(form, record), 0u);
    EXPECT_EQ(record.fRatio, 0.1 + 0.2);

    struct TRow
    {
        const char* Name;
        QString Text;
        double Expected;
    };
    const QList<TRow> rows{
        {"point", QStringLiteral("1.5"), 1.5},
        {"comma", QStringLiteral("3,25"), 3.25},
        {"exponent", QStringLiteral("2e3"), 2000.0},
        {"empty box gives the link's default", QString(), 0.0},
        {"no number keeps the value", QStringLiteral("abc"), 0.1 + 0.2},
        {"not a number keeps the value", QStringLiteral("nan"), 0.1 + 0.2},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Put back for each row because the previous one may have stored its own number; the rows
        // that keep the value need a known one to keep.
        record.fRatio = 0.1 + 0.2;
        form.fRatioEdit->setText(row.Text);
        const quint32 changes = Save(form, record);
        EXPECT_EQ(record.fRatio, row.Expected);
        // Comparing doubles with == is exact here, as both sides come from the same expression.
        EXPECT_EQ(changes, row.Expected == 0.1 + 0.2 ? 0u : cdRatio);
    }
}

TEST(FormControlBindingTest, AFloatInAnIntegerControlIsRoundedHalfToEven)
{
    TRatioSpinForm form;
    // The default range starts at 0 and would turn the expected -2 into 0.
    form.fRatioSpin->setRange(-10, 10);
    TSampleRecord record;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The 2.6 is no tie
    // and goes to the nearest integer, 3.
    for (const auto& [ratio, shown] : QList<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}}) {
        SCOPED_TRACE(ratio);
        record.fRatio = ratio;
        Load(form, record);
        EXPECT_EQ(form.fRatioSpin->value(), shown);
    }
    // The last row left 2.6 in the record and 3 in the spinner. Saving stores what is shown, so
    // even an unedited integer control changes a fractional value.
    EXPECT_EQ(Save(form, record), cdRatio);
    EXPECT_EQ(record.fRatio, 3.0);
}

TEST(FormControlBindingTest, EnumerationsSetsAndDatesShowAsTextButAreNotTakenBackFromIt)
{
    TTextForm form;
    const TSampleRecord original = FilledRecord();
    Load(form, original);
    EXPECT_EQ(form.fEnabledEdit->text(), QStringLiteral("True"));
    // An enumeration appears under its enumerator's name and a set as those names in brackets,
    // while the date-time uses the ISO form regardless of locale.
    EXPECT_EQ(form.fModeEdit->text(), QStringLiteral("smAuto"));
    EXPECT_EQ(form.fModesEdit->text(), QStringLiteral("[smOn,smAuto]"));
    EXPECT_EQ(form.fStartEdit->text(), QStringLiteral("2024-03-01T12:30:00"));

    // The new texts are written in the same form that loading produced. That the fields keep their
    // values is therefore due to their types, not to malformed input.
    form.fEnabledEdit->setText(QStringLiteral("False"));
    form.fModeEdit->setText(QStringLiteral("smOff"));
    form.fModesEdit->setText(QStringLiteral("[smOff]"));
    form.fStartEdit->setText(QStringLiteral("2025-01-01T00:00:00"));
    TSampleRecord record = original;
    EXPECT_EQ(Save(form, record), 0u);
    EXPECT_EQ(record, original);
}

TEST(FormControlBindingTest, AComboBoxWithoutSelectionLeavesTheEnumerationAsItIs)
{
    TAllKindsForm form;
    TSampleRecord record = FilledRecord();
    Load(form, record);
    // Index -1 is Qt's "nothing selected". It is no ordinal of the enumeration, so the field has
    // to keep smOn.
    form.fFallbackCombo->setCurrentIndex(-1);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // first.
    form.fChannelGroup->setExclusive(false);
    form.ChannelButton(1)->setChecked(false);

    // The channel is an Integer: the group's -1 for "none" is a value for it.
    EXPECT_EQ(Save(form, record), cdChannel);
    EXPECT_EQ(record.fFallback, smOn);
    EXPECT_EQ(record.fChannel, -1);
}

TEST(FormControlBindingTest, AFormBindsTheControlsOfItsBaseFormAndEveryLinkOfAControl)
{
    TDerivedForm form;
    TSampleRecord record = FilledRecord();
    Load(form, record);
    EXPECT_EQ(form.fTitleEdit->text(), QStringLiteral("News"));
    // Both links load; the later one, Channel, is what the spinner shows.
    EXPECT_EQ(form.fLevelSpin->value(), 1);

    form.fTitleEdit->setText(QStringLiteral("Sport"));
    form.fLevelSpin->setValue(5);
    // The 5 goes through both links: Priority changes from 7 and Channel from 1, so both bits are
    // reported together with the title's.
    EXPECT_EQ(Save(form, record), cdTitle | cdPriority | cdChannel);
    EXPECT_EQ(record.fTitle, QStringLiteral("Sport"));
    EXPECT_EQ(record.fPriority, 5);
    EXPECT_EQ(record.fChannel, 5);
}

TEST(FormControlBindingTest, ControlsThatCannotBeBoundRaiseNamingTheControl)
{
    struct TRow
    {
        const char* Name;
        std::function<void(TSampleRecord&)> Bind;
        QString Message;
    };
    // Both forms outlive the loop, because the rows capture them by reference and the title edit
    // is looked at once more after it.
    TLabelForm labelForm;
    TCaptionForm captionForm;
    const QList<TRow> rows{
        {"label on loading", [&](TSampleRecord& ioRecord) { Load(labelForm, ioRecord); },
         QStringLiteral("Cannot use LinkTo with QLabel")},
        {"label on saving", [&](TSampleRecord& ioRecord) { Save(labelForm, ioRecord); },
         QStringLiteral("Cannot use LinkTo with QLabel")},
        {"link on a member that is no control", [&](TSampleRecord& ioRecord) { Load(captionForm, ioRecord); },
         QStringLiteral("Cannot use LinkTo with fCaption")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TSampleRecord record = FilledRecord();
        try {
            row.Bind(record);
            // Reached only if binding returned normally. It records a failure without throwing, so
            // the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const ELinkedControlError& e) {
            // For a widget of an unsupported kind the message gives its class, QLabel; for a
            // member that is no control it gives the member's name, fCaption.
            EXPECT_EQ(e.Message(), row.Message);
        }
    }
    // The edit before the label was handled.
    EXPECT_EQ(labelForm.fTitleEdit->text(), QStringLiteral("News"));
}

TEST(FormControlBindingTest, LoadingAValueThatDoesNotConvertRaisesAndKeepsEarlierControls)
{
    TMismatchForm mismatch;
    TSampleRecord record = FilledRecord();
    try {
        // The title edit is filled first; the check box linked to the same string then raises, as
        // "News" has no Boolean meaning.
        Load(mismatch, record);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot convert String to Boolean for LinkTo 'Title'"));
    }
    // Loading does not roll back: controls handled before the failure keep their new contents.
    EXPECT_EQ(mismatch.fTitleEdit->text(), QStringLiteral("News"));

    TSetSpinForm setSpin;
    try {
        Load(setSpin, record);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        // The message names the field's type in full, the type the control wanted, and the
        // attribute of the link.
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot convert set of TSampleMode to Integer for LinkTo 'Modes'"));
    }

    // Saving does not raise: the check box and the spinner leave the string
    // and the set as they are.
    mismatch.fTitleEdit->setText(QStringLiteral("Edited"));
    // Only the edit box stores the title. The unchecked box linked to the same field neither
    // overwrites the new text nor adds a bit.
    EXPECT_EQ(Save(mismatch, record), cdTitle);
    EXPECT_EQ(record.fTitle, QStringLiteral("Edited"));
    EXPECT_EQ(record.fModes, FilledRecord().fModes);
}

class FormControlBindingObjectTest : public ::testing::Test
{
protected:
    // Must be declared before the observer, whose initialiser takes the dispatcher from it.
    // Members are destroyed in reverse order, so the observer also goes first.
    TFakeInstanceData fInstance;
    TPostRecorder fObserver{fInstance.Dispatcher()};
};

TEST_F(FormControlBindingObjectTest, SavingAnObjectSendsOneChangeMessageWithTheChangedFieldsBits)
{
    const auto item = MakeInstanceObject<TSampleItem>(&fInstance);
    item->SetTitle(QStringLiteral("News"));
    // Added after the title was set, so the message of that change is not among those counted
    // below.
    item->AddObserver(fObserver.Handle());
    TAllKindsForm form;

    // The form has links for many more fields than this object offers; they find no field and are
    // passed over.
    LoadControlsFromObject(AddressOf(form), *item);
    EXPECT_EQ(form.fTitleEdit->text(), QStringLiteral("News"));
    EXPECT_EQ(form.fCountEdit->text(), QStringLiteral("0"));

    SaveControlsToObject(AddressOf(form), *item);
    // A save that changes nothing must stay silent, so observers are not told of a change that did
    // not happen.
    EXPECT_TRUE(fObserver.MessagesOf(MSG_CHANGE).isEmpty());

    form.fCountEdit->setText(QStringLiteral("3"));
    SaveControlsToObject(AddressOf(form), *item);
    const QList<TMessageRec> messages = fObserver.MessagesOf(MSG_CHANGE);
    // One message for the whole save, with the bits of the changed fields in its first data value;
    // here just the count, since the title was saved with the same text.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].Data.value(0).toUInt(), cdCount);
    EXPECT_EQ(item->Count(), 3);
}

TEST_F(FormControlBindingObjectTest, AControlFailingPartWayStillAnnouncesWhatWasStoredAndUnlocks)
{
    const auto item = MakeInstanceObject<TSampleItem>(&fInstance);
    item->AddObserver(fObserver.Handle());
    TLabelForm form;
    // The form is not loaded: the object's title is still empty, so this text is a change that
    // gets stored before the label is reached.
    form.fTitleEdit->setText(QStringLiteral("Weather"));

    EXPECT_THROW(SaveControlsToObject(AddressOf(form), *item), ELinkedControlError);

    // The exception must not swallow the news of the title already stored, or observers would go
    // on showing the old one.
    const QList<TMessageRec> messages = fObserver.MessagesOf(MSG_CHANGE);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].Data.value(0).toUInt(), cdTitle);
    EXPECT_EQ(item->Title(), QStringLiteral("Weather"));
    // Tried from another thread, because a lock that lets its owner in again would succeed on this
    // one even if it were still held. The async policy forces a new thread; a deferred call would
    // run inside get() on this thread.
    const bool lockedElsewhere = std::async(std::launch::async, [&] {
                                     // The time limit makes a lock that was left behind fail the
                                     // test instead of blocking it for good.
                                     if (!item->BeginUpdateWithTimeout(5000))
                                         return false;
                                     // Releases the lock on the thread that took it, and only
                                     // after it was really obtained.
                                     item->EndUpdate();
                                     return true;
                                 }).get();
    EXPECT_TRUE(lockedElsewhere);
}
