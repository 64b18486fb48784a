/*
 * Builds the dialogs that edit auto mix rules. The base form copies the item types of both items
 * between its check lists and the rule in DoLoad and DoSave. The overlay form puts a settings
 * group into the same grid and links its fields to property names in the class registration. List
 * rows are cast to TPlaylistItemType and back, so the captions must come in the order of the enum
 * values, starting at 0.
 */
#include "Playout/Forms/AutoMixRuleConfigForms.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/AutoMixRuleIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    // Texts are looked up under this one context; Qt returns a text without a translation
    // unchanged.
    return QCoreApplication::translate("Kestrova", iText);
}

QListWidget* ItemTypeCheckList(QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    // One row per caption and none left out, as a skipped row would shift the type of those after
    // it.
    for (const QString& caption : EnumTable(EnumTypeInfo<TPlaylistItemType>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt shows a check box only once a check state is set, so the unchecked state is given
        // too.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

void LoadCheckList(QListWidget* iList, TPlaylistItemTypes iTypes)
{
    // Sets each row either way, so ticks from an earlier load do not remain. Row 2 is ticked when
    // the set holds the type with the value 2.
    for (int row = 0; row < iList->count(); ++row)
        iList->item(row)->setCheckState(iTypes.Contains(static_cast<TPlaylistItemType>(row)) ? Qt::Checked
                                                                                              : Qt::Unchecked);
}

TPlaylistItemTypes SavedCheckList(const QListWidget* iList)
{
    // Starts empty, so a list without ticks gives an empty set.
    TPlaylistItemTypes types;
    for (int row = 0; row < iList->count(); ++row) {
        if (iList->item(row)->checkState() == Qt::Checked)
            types.Include(static_cast<TPlaylistItemType>(row));
    }
    return types;
}

QLineEdit* DigitsEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    // The pattern also matches an empty text, so the field can be cleared; signs, spaces and
    // decimal points are refused. The edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

QList<TClass> AutoMixRuleFormClasses()
{
    // A further form class has to be added here to be part of the list.
    return {ClassOf<TBaseAutoMixRuleConfigForm>(), ClassOf<TBaseOverlayAutoMixRuleConfigForm>()};
}

// ---- TBaseAutoMixRuleConfigForm ----

KV_DEFINE_CLASS(TBaseAutoMixRuleConfigForm, [](TClassInfoBuilder<TBaseAutoMixRuleConfigForm>& b) {
    // Names the interface of the objects this form edits; DoLoad and DoSave query the same one.
    b.Attribute(SupportsObjectAttribute(IAutoMixRule::InterfaceID()));
})

TBaseAutoMixRuleConfigForm::TBaseAutoMixRuleConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Edit Auto Mix Rule"));
    auto* layout = new QVBoxLayout(this);
    fGrid = new QGridLayout;
    auto* item1 = new QGroupBox(Translated("Item 1 Conditions"), this);
    fItem1TypeList = ItemTypeCheckList(item1);
    (new QVBoxLayout(item1))->addWidget(fItem1TypeList);
    auto* item2 = new QGroupBox(Translated("Item 2 Conditions"), this);
    fItem2TypeList = ItemTypeCheckList(item2);
    (new QVBoxLayout(item2))->addWidget(fItem2TypeList);
    fGrid->addWidget(item1, 0, 0);
    fGrid->addWidget(item2, 0, 1);
    fGrid->setColumnStretch(0, 1);
    fGrid->setColumnStretch(1, 1);
    // The grid has no parent until this call hands it to the dialog's layout. It stands above the
    // buttons, so rows a derived form adds later still appear over OK and Cancel.
    layout->addLayout(fGrid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TBaseAutoMixRuleConfigForm::~TBaseAutoMixRuleConfigForm() = default;

void TBaseAutoMixRuleConfigForm::DoLoad(IInterface* iObject)
{
    // The base class loads first, then the two lists are filled from the rule.
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IAutoMixRule> rule = QueryForced<IAutoMixRule>(iObject);
    LoadCheckList(fItem1TypeList, rule->GetItem1Types());
    LoadCheckList(fItem2TypeList, rule->GetItem2Types());
}

void TBaseAutoMixRuleConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IAutoMixRule> rule = QueryForced<IAutoMixRule>(iObject);
    // Replaces the whole set, so a type no longer ticked is removed from the rule.
    rule->SetItem1Types(SavedCheckList(fItem1TypeList));
    rule->SetItem2Types(SavedCheckList(fItem2TypeList));
}

// ---- TBaseOverlayAutoMixRuleConfigForm ----

KV_DEFINE_CLASS(TBaseOverlayAutoMixRuleConfigForm, [](TClassInfoBuilder<TBaseOverlayAutoMixRuleConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IOverlayAutoMixRule::InterfaceID()));
    // Field and property names are plain strings here, which the compiler does not check: a
    // renamed property has to be changed by hand.
    b.Field("fDuckLevelEdit", &TBaseOverlayAutoMixRuleConfigForm::fDuckLevelEdit,
            LinkToAttribute(QStringLiteral("DuckLevel"), QString(), 0));
    b.Field("fFadeDurationEdit", &TBaseOverlayAutoMixRuleConfigForm::fFadeDurationEdit,
            LinkToAttribute(QStringLiteral("FadeDuration"), QString(), 0));
    b.Field("fMarginEdit", &TBaseOverlayAutoMixRuleConfigForm::fMarginEdit,
            LinkToAttribute(QStringLiteral("Margin"), QString(), 0));
    b.Field("fCueMarginEdit", &TBaseOverlayAutoMixRuleConfigForm::fCueMarginEdit,
            LinkToAttribute(QStringLiteral("CueMargin"), QString(), 0));
    b.Field("fPlacementCombo", &TBaseOverlayAutoMixRuleConfigForm::fPlacementCombo,
            LinkToAttribute(QStringLiteral("Placement"), QString(), 0));
})

TBaseOverlayAutoMixRuleConfigForm::TBaseOverlayAutoMixRuleConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseAutoMixRuleConfigForm(iOwner, iContext, iInstance)
{
    auto* settings = new QGroupBox(Translated("Settings"), this);
    auto* form = new QFormLayout(settings);
    // A plain edit, as a level in dB can be negative, such as -12, and DigitsEdit would refuse the
    // sign.
    fDuckLevelEdit = new QLineEdit(settings);
    fFadeDurationEdit = DigitsEdit(settings);
    fMarginEdit = DigitsEdit(settings);
    fCueMarginEdit = DigitsEdit(settings);
    fPlacementCombo = new QComboBox(settings);
    // Filled from the enum's caption table, so the entries follow TAutoMixPlacement.
    fPlacementCombo->addItems(EnumTable(EnumTypeInfo<TAutoMixPlacement>()).Captions({}));
    form->addRow(Translated("Ducking level (dB):"), fDuckLevelEdit);
    form->addRow(Translated("Fade duration (ms):"), fFadeDurationEdit);
    form->addRow(Translated("Extra ramp/outro margin (ms):"), fMarginEdit);
    form->addRow(Translated("Minimum cue margin (ms):"), fCueMarginEdit);
    form->addRow(Translated("Placement:"), fPlacementCombo);
    // Row 1 across both columns, below the two condition groups that the base constructor put into
    // row 0.
    Grid()->addWidget(settings, 1, 0, 1, 2);
}

TBaseOverlayAutoMixRuleConfigForm::~TBaseOverlayAutoMixRuleConfigForm() = default;
