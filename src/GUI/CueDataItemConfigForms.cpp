/*
 * Builds the dialogs for cue data items, track cue data items and standard attributes, and moves
 * values between widgets and object. DoLoad fills the widgets and DoSave writes them back, each
 * calling its base class first; the track dialog thereby extends the cue dialog, whose first tab
 * it also shares. Combo boxes use the row index as the enumeration value, so their rows have to
 * stand in the order of the enumeration.
 */
#include "GUI/CueDataItemConfigForms.h"

#include "Classes/Persistence/AttributeKind.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/EditAttributesForm.h"
#include "GUI/ItemTypeComboBox.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr qint64 cMillisecondsPerDay = 86400000;

// Layouts place widgets in the order they are added, so call this after the dialog's content to
// have the buttons at the bottom. The form is the parent and deletes the box.
QDialogButtonBox* AddButtons(QDialog* iForm, QVBoxLayout* iLayout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, iForm);
    QObject::connect(buttons, &QDialogButtonBox::accepted, iForm, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, iForm, &QDialog::reject);
    iLayout->addWidget(buttons);
    return buttons;
}

} // namespace

// The core GUI module's class definition walks this list to provide the dialogs; a new one needs
// an entry here besides its own class definition.
QList<TClass> ItemEditorFormClasses()
{
    return {ClassOf<TBaseCueDataItemConfigForm>(), ClassOf<TTrackCueDataItemConfigForm>(),
            ClassOf<TStandardAttributeConfigForm>()};
}

// ---- TMillisecondsSpinBox ----

TMillisecondsSpinBox::TMillisecondsSpinBox(QWidget* iParent)
    : QSpinBox(iParent)
{
    // Holds just the part below a full second; whole seconds belong to the time edit beside it.
    setRange(0, 999);
}

QString TMillisecondsSpinBox::textFromValue(int iValue) const
{
    // Padded to three digits because the box reads as the fraction after the seconds: 7 shows as
    // "007", that is 0.007 s.
    return QStringLiteral("%1").arg(iValue, 3, 10, QChar(u'0'));
}

// ---- TBaseCueDataItemConfigForm ----

KV_DEFINE_CLASS(TBaseCueDataItemConfigForm, [](TClassInfoBuilder<TBaseCueDataItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ICueDataItem::InterfaceID()));
})

TBaseCueDataItemConfigForm::TBaseCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Edit Cue Data"));
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);
    auto* general = new QWidget(fTabs);
    auto* form = new QFormLayout(general);
    auto* time = new QWidget(general);
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    // The time edit shows whole seconds only, so the milliseconds get a box of their own and the
    // two together make up the position.
    fTimeEdit = new QTimeEdit(time);
    fTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    fMillisecondsEdit = new TMillisecondsSpinBox(time);
    timeLayout->addWidget(fTimeEdit);
    timeLayout->addWidget(fMillisecondsEdit);
    form->addRow(Translated("Time:"), time);
    // Has to stay the first tab: the track dialog finds it as page 0 and adds its rows there.
    fTabs->addTab(general, Translated("General"));
    AddButtons(this, layout);
}

TBaseCueDataItemConfigForm::~TBaseCueDataItemConfigForm() = default;

void TBaseCueDataItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<ICueDataItem> item = QueryForced<ICueDataItem>(iObject);
    // The position as a time of day: whole days fall away.
    const double position = item->GetPosition();
    // A position of 3725.25 s becomes 3725250 ms, shown as 01:02:05 and 250; 90000 s (25 hours)
    // shows as 01:00:00. NaN and infinity have no defined rounding to an integer, so they load as
    // 0.
    qint64 milliseconds = std::isfinite(position) ? std::llround(position * 1000.0) % cMillisecondsPerDay : 0;
    // The remainder keeps the sign of the position, and a time of day cannot be negative: -1.5 s
    // gives -1500, which becomes 86398500 ms, or 23:59:58 and 500.
    if (milliseconds < 0)
        milliseconds += cMillisecondsPerDay;
    // Dividing and multiplying by 1000 cuts off the milliseconds (3725250 becomes 3725000), so the
    // time edit holds no hidden fraction.
    fTimeEdit->setTime(QTime::fromMSecsSinceStartOfDay(int(milliseconds / 1000 * 1000)));
    fMillisecondsEdit->setValue(int(milliseconds % 1000));
}

void TBaseCueDataItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<ICueDataItem> item = QueryForced<ICueDataItem>(iObject);
    // The reverse of DoLoad: 01:02:05 and 250 give 3725 + 0.25 s. The result lies between 0 and
    // 86399.999, whatever position was loaded.
    const QTime time = fTimeEdit->time();
    const int seconds = time.hour() * 3600 + time.minute() * 60 + time.second();
    item->SetPosition(seconds + fMillisecondsEdit->value() / 1000.0);
}

// ---- TTrackCueDataItemConfigForm ----

KV_DEFINE_CLASS(TTrackCueDataItemConfigForm, [](TClassInfoBuilder<TTrackCueDataItemConfigForm>& b) {
    // The object must answer to ICueDataItem as well, since the base class's DoLoad and DoSave
    // query it for that interface.
    b.Attribute(SupportsObjectAttribute(ITrackCueDataItem::InterfaceID()));
    // These four line edits are tied to attributes by name, which is why DoLoad and DoSave below
    // do not mention them.
    b.Field("fTitleEdit", &TTrackCueDataItemConfigForm::fTitleEdit, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
    b.Field("fArtistEdit", &TTrackCueDataItemConfigForm::fArtistEdit,
            LinkToAttribute(QStringLiteral("Artist"), QString(), 0));
    b.Field("fFilenameEdit", &TTrackCueDataItemConfigForm::fFilenameEdit,
            LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
    b.Field("fDatabaseIDEdit", &TTrackCueDataItemConfigForm::fDatabaseIDEdit,
            LinkToAttribute(QStringLiteral("DatabaseID"), QString(), 0));
})

TTrackCueDataItemConfigForm::TTrackCueDataItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseCueDataItemConfigForm(iOwner, iContext, iInstance)
{
    // The cast is unchecked and relies on the base constructor having given page 0 a QFormLayout.
    // The new rows follow its time row.
    auto* form = static_cast<QFormLayout*>(Tabs()->widget(0)->layout());
    QWidget* general = Tabs()->widget(0);
    fTitleEdit = new QLineEdit(general);
    fArtistEdit = new QLineEdit(general);
    fFilenameEdit = new QLineEdit(general);
    fDatabaseIDEdit = new QLineEdit(general);
    fItemTypeCombo = new QComboBox(general);
    FillItemTypeComboBox(fItemTypeCombo);
    form->addRow(Translated("Title:"), fTitleEdit);
    form->addRow(Translated("Artist:"), fArtistEdit);
    form->addRow(Translated("Filename:"), fFilenameEdit);
    form->addRow(Translated("ID:"), fDatabaseIDEdit);
    form->addRow(Translated("Type:"), fItemTypeCombo);
    // The attribute editor is a form of its own, embedded as a second tab. Without an instance it
    // gets no standard attributes.
    fAttributesEditor = new TEditAttributesForm(
        Tabs(), false, iInstance ? iInstance->GetStandardAttributes() : nullptr, iContext, iInstance);
    fAttributesEditor->SetEmbedded(true);
    Tabs()->addTab(fAttributesEditor, Translated("Attributes"));
}

TTrackCueDataItemConfigForm::~TTrackCueDataItemConfigForm() = default;

void TTrackCueDataItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseCueDataItemConfigForm::DoLoad(iObject);
    const TRef<ITrackCueDataItem> item = QueryForced<ITrackCueDataItem>(iObject);
    fAttributesEditor->SetValues(item->GetAttributes().Get());
    // An item type beyond the rows of the box leaves nothing selected, which DoSave takes as "keep
    // the type".
    fItemTypeCombo->setCurrentIndex(int(item->GetItemType()));
}

void TTrackCueDataItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseCueDataItemConfigForm::DoSave(iObject);
    const TRef<ITrackCueDataItem> item = QueryForced<ITrackCueDataItem>(iObject);
    item->SetAttributes(fAttributesEditor->GetValues().Get());
    // The index is -1 when nothing is selected; casting that would store a value that is no item
    // type.
    if (fItemTypeCombo->currentIndex() >= 0)
        item->SetItemType(static_cast<TPlaylistItemType>(fItemTypeCombo->currentIndex()));
}

// ---- TStandardAttributeConfigForm ----

KV_DEFINE_CLASS(TStandardAttributeConfigForm, [](TClassInfoBuilder<TStandardAttributeConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IStandardAttribute::InterfaceID()));
})

TStandardAttributeConfigForm::TStandardAttributeConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Edit Standard Attribute"));
    auto* layout = new QVBoxLayout(this);
    auto* general = new QGroupBox(Translated("General"), this);
    auto* form = new QFormLayout(general);
    fNameEdit = new QLineEdit(general);
    form->addRow(Translated("Name:"), fNameEdit);
    fKindCombo = new QComboBox(general);
    fKindCombo->setMaxVisibleItems(25);
    // The captions fill the rows in table order, and DoLoad and DoSave convert between row and
    // kind by a plain cast.
    fKindCombo->addItems(EnumTable(EnumTypeInfo<TAttributeKind>()).Captions({}));
    form->addRow(Translated("Kind:"), fKindCombo);
    layout->addWidget(general);
    auto* values = new QGroupBox(Translated("Values (one per line)"), this);
    auto* valuesLayout = new QVBoxLayout(values);
    fValuesEdit = new QPlainTextEdit(values);
    fValuesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    valuesLayout->addWidget(fValuesEdit);
    layout->addWidget(values);
    AddButtons(this, layout);
}

TStandardAttributeConfigForm::~TStandardAttributeConfigForm() = default;

void TStandardAttributeConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IStandardAttribute> attribute = QueryForced<IStandardAttribute>(iObject);
    fNameEdit->setText(attribute->GetName());
    fKindCombo->setCurrentIndex(int(attribute->GetKind()));
    fValuesEdit->setPlainText(attribute->GetValues()->ToStringArray().join(u'\n'));
}

void TStandardAttributeConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IStandardAttribute> attribute = QueryForced<IStandardAttribute>(iObject);
    attribute->SetName(fNameEdit->text());
    // As with the item type, no selection leaves the attribute's kind as it was.
    if (fKindCombo->currentIndex() >= 0)
        attribute->SetKind(static_cast<TAttributeKind>(fKindCombo->currentIndex()));
    // The list from GetValues is emptied and refilled in place; no setter is called afterwards.
    const TRef<IStrings> values = attribute->GetValues();
    values->Clear();
    // The text "a", empty line, "b" with a final line end gives three values: "a", an empty one
    // and "b".
    QString text = fValuesEdit->toPlainText();
    // Every line is a value, empty ones too; a final line end starts no value.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting an empty text would yield one empty value, so an empty box has to be caught here
    // to mean no values.
    if (!text.isEmpty())
        values->AddStringArray(text.split(u'\n'));
}
