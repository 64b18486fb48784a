/*
 * Shows scheduler settings in controls and reads them back as a TDBSchedulerSettings value. The
 * number fields are built from one table, and SetSettings and GetSettings match them to the struct
 * purely by position. The combo boxes use their index as the enum ordinal. The selected strategy
 * decides which settings group is enabled, but values in a disabled group are still loaded and
 * read. The folder variant adds one more row to the rotation group, with its own getter and setter
 * outside the settings struct.
 */
#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"

#include "Foundation/EnumHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TEditDBSchedulerSettingsForm", iText);
}

// The number fields: edit name, caption, unit after the field, range.
struct TNumberField
{
    // Becomes the object name that NumberField searches for; captions would not do, since
    // "Penalty:" occurs three times.
    const char* Name;
    const char* Caption;
    // An empty string means that the field has no unit.
    const char* Unit;
    // The lower end is 0 for each field.
    int Maximum;
};

// The order is binding: it sets the order of fNumbers, and the arrays in SetSettings and
// GetSettings list the struct's fields in the same sequence. A new, removed or moved row needs the
// same change in both arrays, or values land in the wrong fields or are read past the end.
const TNumberField cNumberFields[] = {
    {"edTrackSeparation", "Track separation:", "hours", 168},
    {"edTrackSeparationPenalty", "Penalty:", "", 1000},
    {"edArtistSeparation", "Artist separation:", "hours", 168},
    {"edArtistSeparationPenalty", "Penalty:", "", 1000},
    {"edTitleSeparation", "Title separation:", "hours", 168},
    {"edTitleSeparationPenalty", "Penalty:", "", 1000},
    {"edMaxPenalty", "Maximum overall penalty:", "", 32767},
    {"edVariance", "Rotation variance:", "", 100},
};

// A spin box whose value follows only typed numbers.
QSpinBox* NewNumber(QWidget* iParent, const TNumberField& iField)
{
    auto* box = new QSpinBox(iParent);
    box->setObjectName(QString::fromLatin1(iField.Name));
    // QSpinBox clamps to this range, so a track separation of 200 given to SetSettings shows, and
    // reads back, as 168.
    box->setRange(0, iField.Maximum);
    box->setKeyboardTracking(true);
    return box;
}

} // namespace

KV_DEFINE_CLASS(TEditDBSchedulerSettingsForm, [](TClassInfoBuilder<TEditDBSchedulerSettingsForm>&) {})

TEditDBSchedulerSettingsForm::TEditDBSchedulerSettingsForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
{
    // Replaces the window flags of a dialog with those of a plain child widget, so the form can
    // sit inside a page.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);

    auto* mode = new QGroupBox(Tr("Selection Strategy"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    cbSelectionMode = new QComboBox(mode);
    // The captions are expected in ordinal order, because the index is used as the enum value when
    // loading, saving and enabling groups.
    cbSelectionMode->addItems(TEnum<TDBSelectionMode>::Table().Captions({}));
    modeLayout->addWidget(cbSelectionMode);
    layout->addWidget(mode);

    gbSmart = new QGroupBox(Tr("Smart Strategy Settings"), this);
    auto* smart = new QFormLayout(gbSmart);
    for (const TNumberField& field : cNumberFields) {
        QSpinBox* box = NewNumber(gbSmart, field);
        // The blank belongs to the suffix, so 24 shows as "24 hours". The suffix is display only
        // and not part of value().
        if (*field.Unit)
            box->setSuffix(u' ' + Tr(field.Unit));
        smart->addRow(Tr(field.Caption), box);
        fNumbers << box;
    }
    layout->addWidget(gbSmart);

    gbAdvancedRotation = new QGroupBox(Tr("Advanced Rotation Strategy Settings"), this);
    auto* rotation = new QFormLayout(gbAdvancedRotation);
    cbAdvancedRotationSortOrder = new QComboBox(gbAdvancedRotation);
    cbAdvancedRotationSortOrder->addItems(TEnum<TDBAdvancedRotationSortOrder>::Table().Captions({}));
    rotation->addRow(Tr("Sort order:"), cbAdvancedRotationSortOrder);
    edAdvancedRotationSortOrderAttribute = new QLineEdit(gbAdvancedRotation);
    rotation->addRow(Tr("Attribute:"), edAdvancedRotationSortOrderAttribute);
    layout->addWidget(gbAdvancedRotation);
    layout->addStretch();

    connect(cbSelectionMode, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabledState(); });
    // Starts from the default settings, so the form shows a consistent state before a caller sets
    // its own. All controls must exist by now.
    SetSettings(TDBSchedulerSettings());
}

TEditDBSchedulerSettingsForm::~TEditDBSchedulerSettingsForm() = default;

QSpinBox* TEditDBSchedulerSettingsForm::NumberField(const QString& iName) const
{
    // Compares the object names exactly; an unknown name gives null.
    for (QSpinBox* box : fNumbers)
        if (box->objectName() == iName)
            return box;
    return nullptr;
}

void TEditDBSchedulerSettingsForm::UpdateEnabledState()
{
    // At most one group is enabled. With another strategy, or with no selection (index -1), both
    // are disabled.
    const int mode = cbSelectionMode->currentIndex();
    // A disabled group box greys its caption too.
    gbSmart->setEnabled(mode == smSmart);
    gbAdvancedRotation->setEnabled(mode == smAdvancedRotation);
}

void TEditDBSchedulerSettingsForm::SetSettings(const TDBSchedulerSettings& iValue)
{
    cbSelectionMode->setCurrentIndex(int(iValue.SelectionMode));
    // Same order as cNumberFields: index 0 is the track separation and index 7 the variance.
    const int values[] = {iValue.TrackSeparation,  iValue.TrackSeparationPenalty, iValue.ArtistSeparation,
                          iValue.ArtistSeparationPenalty, iValue.TitleSeparation, iValue.TitleSeparationPenalty,
                          iValue.MaxPenalty,       iValue.Variance};
    for (int index = 0; index < fNumbers.size(); ++index)
        fNumbers[index]->setValue(values[index]);
    cbAdvancedRotationSortOrder->setCurrentIndex(int(iValue.AdvancedRotationSortOrder));
    edAdvancedRotationSortOrderAttribute->setText(iValue.AdvancedRotationSortOrderAttribute);
    // Needed although the combo box is connected to it: currentIndexChanged is not emitted when
    // the index stays the same, as can happen on the first call from the constructor.
    UpdateEnabledState();
}

TDBSchedulerSettings TEditDBSchedulerSettingsForm::GetSettings() const
{
    // Begins with the defaults, so a setting without a control here would come back with its
    // default value.
    TDBSchedulerSettings settings;
    // A combo box without a selection reports -1, which std::max turns into 0, the first strategy.
    settings.SelectionMode = TEnum<TDBSelectionMode>::FromOrd(std::max(0, cbSelectionMode->currentIndex()));
    // The spin box's value: text that is no number never reached it.
    qint32* fields[] = {&settings.TrackSeparation,  &settings.TrackSeparationPenalty, &settings.ArtistSeparation,
                        &settings.ArtistSeparationPenalty, &settings.TitleSeparation, &settings.TitleSeparationPenalty,
                        &settings.MaxPenalty,       &settings.Variance};
    // Writes through the pointers in the order of cNumberFields, the mirror of the loop in
    // SetSettings.
    for (int index = 0; index < fNumbers.size(); ++index)
        *fields[index] = fNumbers[index]->value();
    settings.AdvancedRotationSortOrder =
        TEnum<TDBAdvancedRotationSortOrder>::FromOrd(std::max(0, cbAdvancedRotationSortOrder->currentIndex()));
    settings.AdvancedRotationSortOrderAttribute = edAdvancedRotationSortOrderAttribute->text();
    return settings;
}

// ---- the folder variant ----

KV_DEFINE_CLASS(TEditDBFolderSchedulerSettingsForm, [](TClassInfoBuilder<TEditDBFolderSchedulerSettingsForm>&) {})

TEditDBFolderSchedulerSettingsForm::TEditDBFolderSchedulerSettingsForm(QWidget* iOwner, IDBAccess* iDBAccess,
                                                                       IInterface* iContext, IInstanceData* iInstance)
    : TEditDBSchedulerSettingsForm(iOwner, iDBAccess, iContext, iInstance)
{
    // The base constructor has already built gbAdvancedRotation and its layout, so the row can be
    // added to it here. The edit and the button share one widget because they fill a single form
    // row.
    auto* row = new QWidget(gbAdvancedRotation);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    edAdvancedRotationNextIndex = new QLineEdit(row);
    // Permits digits only, or nothing at all, so a sign or a letter cannot be typed.
    edAdvancedRotationNextIndex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edAdvancedRotationNextIndex));
    btnAdvancedRotationNextIndexReset = new QPushButton(Tr("Reset"), row);
    rowLayout->addWidget(edAdvancedRotationNextIndex);
    rowLayout->addWidget(btnAdvancedRotationNextIndexReset);
    // The cast relies on the base constructor giving this group a QFormLayout; another layout type
    // there would make it invalid.
    static_cast<QFormLayout*>(gbAdvancedRotation->layout())->addRow(Tr("Next index:"), row);
    // Reset only empties the field, which AdvancedRotationNextIndex then reads as 0.
    connect(btnAdvancedRotationNextIndexReset, &QPushButton::clicked, edAdvancedRotationNextIndex, &QLineEdit::clear);
}

TEditDBFolderSchedulerSettingsForm::~TEditDBFolderSchedulerSettingsForm() = default;

qint64 TEditDBFolderSchedulerSettingsForm::AdvancedRotationNextIndex() const
{
    bool ok = false;
    // The conversion fails for empty text and for numbers beyond the qint64 range, which the
    // validator does not stop; both read as 0.
    const qint64 value = edAdvancedRotationNextIndex->text().toLongLong(&ok);
    return ok ? value : 0;
}

void TEditDBFolderSchedulerSettingsForm::SetAdvancedRotationNextIndex(qint64 iValue)
{
    // Zero is shown as an empty field and reads back as 0, while 12 is shown as "12".
    edAdvancedRotationNextIndex->setText(iValue == 0 ? QString() : QString::number(iValue));
}
