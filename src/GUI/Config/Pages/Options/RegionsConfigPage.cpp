/*
 * Loads the region table, the active count, the custom mapping and the option set into the page,
 * and writes them back in SaveConfig. Codes and names have no widget on the page itself: they live
 * in fRegions, which the constructor fills, EditRegions replaces after an accepted dialog, and
 * SaveConfig reads. The dialog fills its grid from that array and builds a new array from the grid
 * on request, so a cancelled edit leaves fRegions as it was. Without an instance or a
 * configuration the page shows defaults and SaveConfig writes nothing.
 */
#include "GUI/Config/Pages/Options/RegionsConfigPage.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cRegions = QStringLiteral("Regions");
const QString cRegionalization = QStringLiteral("Regionalization");
// Regions count from 1 in the configuration keys and in the grid's first column, but from 0 in the
// arrays and grid rows: region 1 is row 0 with the key "Code1", region 255 is row 254 with the key
// "Code255". The loops index TRegionConfigArray up to this count, so the array must hold at least
// that many entries.
constexpr int cRegionCount = 255;

} // namespace

TEditRegionConfigForm::TEditRegionConfigForm(QWidget* iParent, const TRegionConfigArray& iRegions) : QDialog(iParent)
{
    setWindowTitle(PageText("Edit Region Names"));
    auto* layout = new QVBoxLayout(this);
    fGrid = new QTableWidget(cRegionCount, 3, this);
    fGrid->setHorizontalHeaderLabels({PageText("Region"), PageText("Code"), PageText("Name")});
    fGrid->verticalHeader()->hide();
    fGrid->horizontalHeader()->setStretchLastSection(true);
    // Moving to a cell starts editing it.
    fGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AllEditTriggers);
    // Each row gets its items here, even for an empty code or name, because Regions() dereferences
    // the items of columns 1 and 2 unchecked and QTableWidget::item returns null for a cell that
    // was never set.
    for (int row = 0; row < cRegionCount; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        fGrid->setItem(row, 0, number);
        fGrid->setItem(row, 1, new QTableWidgetItem(iRegions[row].Code));
        fGrid->setItem(row, 2, new QTableWidgetItem(iRegions[row].Name));
    }
    layout->addWidget(fGrid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 520);
}

TRegionConfigArray TEditRegionConfigForm::Regions() const
{
    TRegionConfigArray regions;
    for (int row = 0; row < cRegionCount; ++row) {
        regions[row].Code = fGrid->item(row, 1)->text();
        regions[row].Name = fGrid->item(row, 2)->text();
    }
    return regions;
}

KV_DEFINE_CLASS(TRegionsConfigPageForm, [](TClassInfoBuilder<TRegionsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Regionalization")));
})

TRegionsConfigPageForm::TRegionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (config)
        for (int n = 1; n <= cRegionCount; ++n) {
            fRegions[n - 1].Code = config->ReadString(cCategory, cRegions, QStringLiteral("Code%1").arg(n), {});
            fRegions[n - 1].Name = config->ReadString(cCategory, cRegions, QStringLiteral("Item%1").arg(n), {});
        }
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    fActiveCount = new TUpDownEdit(this, 0, cRegionCount);
    // The count shown is the one the instance works with, not a fresh read of the key
    // "ActiveCount" that SaveConfig writes.
    fActiveCount->SetPosition(iInstance ? iInstance->GetActiveRegionCount() : 0);
    form->addRow(PageText("Active regions:"), fActiveCount);
    fMapping = new QLineEdit(config ? config->ReadString(cCategory, cRegions, QStringLiteral("Mapping"), {}) : QString(),
                             this);
    form->addRow(PageText("Custom mapping:"), fMapping);
    fEdit = new QPushButton(PageText("Edit..."), this);
    form->addRow(PageText("Region names:"), fEdit);
    layout->addLayout(form);
    fOptions = new TOptionCheckList(this);
    fOptions->SetMembersOf<TRegionalizationOptions>();
    // This set is the default passed for the stored options, and the whole selection when there is
    // no configuration.
    const TRegionalizationOptions defaults{roAutoFile};
    fOptions->SetMask((config ? TEnumSetConfig<TRegionalizationOptions>::FromConfig(config, cCategory, cRegionalization,
                                                                                   defaults, {}, {})
                              : defaults)
                          .Mask());
    layout->addWidget(fOptions, 1);
    connect(fEdit, &QPushButton::clicked, this, [this] { EditRegions(); });
    // exec() blocks until the dialog is closed, so EditRegions can keep the dialog on the stack
    // and still read its grid afterwards.
    RunDialog = [](TEditRegionConfigForm& iDialog) { return iDialog.exec() == QDialog::Accepted; };
}

void TRegionsConfigPageForm::EditRegions()
{
    TEditRegionConfigForm dialog(this, fRegions);
    if (RunDialog(dialog))
        fRegions = dialog.Regions();
}

void TRegionsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // Erasing has to come before the writes, since the loop below skips empty strings and would
    // leave their old keys standing. A region 7 with a code but no name ends up with "Code7" and
    // no "Item7", which the constructor reads back as an empty name. Any other key in this section
    // goes too, so a new setting kept here must be written again below.
    config->EraseSection(cCategory, cRegions);
    config->WriteInteger(cCategory, cRegions, QStringLiteral("ActiveCount"), fActiveCount->Position());
    config->WriteString(cCategory, cRegions, QStringLiteral("Mapping"), fMapping->text());
    for (int n = 1; n <= cRegionCount; ++n) {
        const TRegionConfig& region = fRegions[n - 1];
        if (!region.Code.isEmpty())
            config->WriteString(cCategory, cRegions, QStringLiteral("Code%1").arg(n), region.Code);
        if (!region.Name.isEmpty())
            config->WriteString(cCategory, cRegions, QStringLiteral("Item%1").arg(n), region.Name);
    }
    // The options have a section of their own, which the erase above does not touch.
    TEnumSetConfig<TRegionalizationOptions>::ToConfig(config, cCategory, cRegionalization,
                                                      TRegionalizationOptions::FromMask(fOptions->Mask()), {}, {});
}
