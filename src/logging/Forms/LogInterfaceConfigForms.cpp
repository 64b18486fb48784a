/*
 * Builds the tabbed dialog for the settings that item log outputs share, and a variant with a
 * target file in front. Values travel in two ways: controls registered with a Link belong to a
 * named setting, while the check lists are copied by DoLoad and DoSave. In those lists the row
 * number is the value: it is the bit in a mask or the number of a region. The order and
 * completeness of the lines are therefore part of the data, and a sorted or filtered list would
 * set the wrong flags.
 */
#include "logging/Forms/LogInterfaceConfigForms.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/BaseLogInterface.h"
#include "logging/Forms/LogConfigFormTools.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace LogConfigForms;

namespace {

// A row that the list doesn't have yields a null item and is ignored, so callers may pass row
// numbers without checking them first.
void SetChecked(QListWidget* iList, int iRow, bool iChecked)
{
    if (QListWidgetItem* item = iList->item(iRow))
        item->setCheckState(iChecked ? Qt::Checked : Qt::Unchecked);
}

bool IsChecked(const QListWidget* iList, int iRow)
{
    const QListWidgetItem* item = iList->item(iRow);
    return item && item->checkState() == Qt::Checked;
}

// Turns the checked rows into a bit mask, row n giving bit n: with rows 0 and 2 checked the result
// is 1 | 4 = 5. Bits without a row come out as 0. The loop ends at row 31 because shifting a
// 32-bit value by 32 or more is undefined.
quint32 CheckedMask(const QListWidget* iList)
{
    quint32 mask = 0;
    for (int row = 0; row < iList->count() && row < 32; ++row)
        if (IsChecked(iList, row))
            mask |= quint32(1) << row;
    return mask;
}

// The inverse of CheckedMask: a mask of 5 checks rows 0 and 2 and unchecks the other rows, so
// nothing remains from an object loaded earlier.
void CheckMask(QListWidget* iList, quint32 iMask)
{
    for (int row = 0; row < iList->count() && row < 32; ++row)
        SetChecked(iList, row, (iMask >> row) & 1);
}

template <class E>
QStringList CaptionsOf(const QStringList& iCustom = {})
{
    return EnumTable(EnumTypeInfo<E>()).Captions(iCustom);
}

} // namespace

// ---- TBaseLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TBaseLogInterfaceConfigForm, [](TClassInfoBuilder<TBaseLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ILogInterface::InterfaceID()));
    // Only these three controls are linked to a setting by name. The scope, item type, region and
    // option lists have no link, so a new check list needs its own lines in both DoLoad and
    // DoSave.
    b.Field("fDelayEdit", &TBaseLogInterfaceConfigForm::fDelayEdit,
            Link("Delay"));
    b.Field("fNotPlayingDelayEdit", &TBaseLogInterfaceConfigForm::fNotPlayingDelayEdit,
            Link("NotPlayingDelay"));
    b.Field("fTextEncodingCombo", &TBaseLogInterfaceConfigForm::fTextEncodingCombo,
            Link("TextEncoding"));
})

TBaseLogInterfaceConfigForm::TBaseLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    // Comes first because the pages below take fTabs as their parent, and derived constructors
    // insert their own tab into it.
    fTabs = AddTabbedFrame(this);

    // Filter
    auto* filter = new QWidget(fTabs);
    auto* filterLayout = new QVBoxLayout(filter);
    auto* scopeGroup = new QGroupBox(Translated("Scope"), filter);
    auto* scopeLayout = new QVBoxLayout(scopeGroup);
    fScopeList = NewCheckList(CaptionsOf<TLoggingScopeOption>(), scopeGroup);
    scopeLayout->addWidget(fScopeList);
    filterLayout->addWidget(scopeGroup);
    auto* typesGroup = new QGroupBox(Translated("Item Types"), filter);
    auto* typesLayout = new QVBoxLayout(typesGroup);
    typesLayout->addWidget(new QLabel(Translated("Only log items of the following types:"), typesGroup));
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    // Without an instance or a configuration the item types get their standard captions. Custom
    // captions change only the text, since the row still decides which type is meant.
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    const QStringList typeCaptions =
        config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
               : types.Captions({});
    fItemTypeList = NewCheckList(typeCaptions, typesGroup);
    typesLayout->addWidget(fItemTypeList);
    filterLayout->addWidget(typesGroup);
    fTabs->addTab(filter, Translated("Filter"));

    // Regions: line n stands for region n.
    fRegionsTab = new QWidget(fTabs);
    auto* regionsLayout = new QVBoxLayout(fRegionsTab);
    regionsLayout->addWidget(new QLabel(Translated("Only log items for the following regions:"), fRegionsTab));
    QStringList regionLines{Translated("Common")};
    if (iInstance) {
        // Entry 0 is skipped because the line "Common" already stands for region 0. With three
        // entries, the second unnamed and the third called "North", the lines are "Common",
        // "Region 1" and "North".
        const TAllRegionConfigArray regions = iInstance->GetAllRegionConfig();
        for (int region = 1; region < static_cast<int>(regions.size()); ++region)
            regionLines.append(regions[region].Name.isEmpty() ? Translated("Region %1").arg(region)
                                                             : regions[region].Name);
    }
    fRegionList = NewCheckList(regionLines, fRegionsTab);
    regionsLayout->addWidget(fRegionList);
    // The page is built in any case but gets a tab only if regions are active. DoLoad and DoSave
    // can thus use fRegionList without a check, and a region selection stays intact while its page
    // is not offered.
    if (iInstance && iInstance->GetActiveRegionCount() > 0)
        fTabs->addTab(fRegionsTab, Translated("Regions"));

    // Options
    auto* options = new QWidget(fTabs);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* settingsGroup = new QGroupBox(Translated("Settings"), options);
    auto* settingsLayout = new QFormLayout(settingsGroup);
    fDelayEdit = new QSpinBox(settingsGroup);
    // A spin box ends at 99 unless told otherwise and cuts larger values, so the range has to be
    // set before a value is loaded. The limit of 86400 seconds is one day.
    fDelayEdit->setRange(0, 86400);
    settingsLayout->addRow(Translated("Delay (seconds):"), fDelayEdit);
    fNotPlayingDelayEdit = new QSpinBox(settingsGroup);
    fNotPlayingDelayEdit->setRange(0, 86400);
    settingsLayout->addRow(Translated("Seconds until \"no item playing\" is triggered:"), fNotPlayingDelayEdit);
    fTextEncodingCombo = new QComboBox(settingsGroup);
    fTextEncodingCombo->addItems(CaptionsOf<TTextEncoding>());
    settingsLayout->addRow(Translated("Text encoding:"), fTextEncodingCombo);
    optionsLayout->addWidget(settingsGroup);
    auto* optionsGroup = new QGroupBox(Translated("Options"), options);
    auto* optionsGroupLayout = new QVBoxLayout(optionsGroup);
    fOptionList = NewCheckList(CaptionsOf<TLogInterfaceOption>(), optionsGroup);
    optionsGroupLayout->addWidget(fOptionList);
    optionsLayout->addWidget(optionsGroup);
    fTabs->addTab(options, Translated("Options"));
}

TBaseLogInterfaceConfigForm::~TBaseLogInterfaceConfigForm() = default;

void TBaseLogInterfaceConfigForm::DoLoad(IInterface* iObject)
{
    // The base class runs first; what follows deals with the lists that have no link.
    TBaseConfigForm::DoLoad(iObject);
    const TRef<ILogInterface> output = QueryForced<ILogInterface>(iObject);
    CheckMask(fScopeList, output->GetScope().Mask());
    CheckMask(fItemTypeList, output->GetIncludeItemTypes().Mask());
    CheckMask(fOptionList, output->GetOptions().Mask());
    const TSetOfByte regions = output->GetRegions();
    for (int row = 0; row < fRegionList->count(); ++row)
        SetChecked(fRegionList, row, regions.test(row));
}

void TBaseLogInterfaceConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<ILogInterface> output = QueryForced<ILogInterface>(iObject);
    output->SetScope(TLoggingScopeOptions::FromMask(CheckedMask(fScopeList)));
    output->SetIncludeItemTypes(TPlaylistItemTypes::FromMask(CheckedMask(fItemTypeList)));
    output->SetOptions(TLogInterfaceOptions::FromMask(CheckedMask(fOptionList)));
    // Starts out empty, so the set handed over at the end holds exactly the checked rows and
    // replaces the output's former selection as a whole.
    TSetOfByte regions;
    for (int row = 0; row < fRegionList->count() && row < 256; ++row)
        regions.set(row, IsChecked(fRegionList, row));
    output->SetRegions(regions);
}

// ---- TBaseFileLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TBaseFileLogInterfaceConfigForm, [](TClassInfoBuilder<TBaseFileLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseFileLogInterface::InterfaceID()));
    b.Field("fFilenameEdit", &TBaseFileLogInterfaceConfigForm::fFilenameEdit,
            Link("Filename"));
    b.Field("fOverwriteCheck", &TBaseFileLogInterfaceConfigForm::fOverwriteCheck,
            Link("Overwrite"));
    b.Field("fUTF8EncodingCheck", &TBaseFileLogInterfaceConfigForm::fUTF8EncodingCheck,
            Link("UTF8Encoding"));
})

TBaseFileLogInterfaceConfigForm::TBaseFileLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // The base constructor has already added its tabs, so this page lands to the left of "Filter"
    // and is the one shown. The layout's parent widget is the page itself, which the group needs
    // as its parent.
    QVBoxLayout* layout = InsertFirstTab(Tabs(), "General");
    auto* group = new QGroupBox(Translated("Filename"), layout->parentWidget());
    auto* groupLayout = new QVBoxLayout(group);
    // NewBrowseRow creates the edit and stores it in fFilenameEdit by reference. The lambda reads
    // the member only on a click, when it has long been set.
    groupLayout->addLayout(NewBrowseRow(group, this, [this] { SelectFile(); }, fFilenameEdit, &fBrowseButton));
    fOverwriteCheck = new QCheckBox(Translated("Overwrite this file each time a log entry is written"), group);
    fUTF8EncodingCheck = new QCheckBox(Translated("Use UTF-8 encoding"), group);
    groupLayout->addWidget(fOverwriteCheck);
    groupLayout->addWidget(fUTF8EncodingCheck);
    layout->addWidget(group);
}

TBaseFileLogInterfaceConfigForm::~TBaseFileLogInterfaceConfigForm() = default;

void TBaseFileLogInterfaceConfigForm::SelectFile()
{
    // The save dialog also accepts a name that doesn't exist yet, as a log file may still have to
    // be created. It returns an empty string on Cancel, and then the present name stays.
    const QString file =
        QFileDialog::getSaveFileName(this, Translated("Select File"), fFilenameEdit->text(), Translated("All Files (*)"));
    if (!file.isEmpty())
        fFilenameEdit->setText(file);
}
