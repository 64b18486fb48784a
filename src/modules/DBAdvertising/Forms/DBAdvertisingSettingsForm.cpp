/*
 * Edits a station's advertising settings in a working copy, fConfig, which is loaded from the
 * station value when the form is built and stored again by Apply(). The focused row of the block
 * list decides which block the detail controls show: ShowBlock() copies that block into the
 * controls, and a change in a control makes WriteBack() copy them into the block. fDontUpdate
 * keeps these two directions from feeding each other. Edits therefore reach fConfig at once, while
 * the station value waits for Apply or OK. The item pickers bypass WriteBack() and set the block's
 * field directly.
 */
#include "modules/DBAdvertising/Forms/DBAdvertisingSettingsForm.h"

#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBAdvertisingSettingsForm, [](TClassInfoBuilder<TDBAdvertisingSettingsForm>&) {})

namespace {

QString Tr(const char* iText)
{
    // The translation context is a fixed string, so free functions and lambdas look up their texts
    // under the same name as the form's methods.
    return QCoreApplication::translate("TDBAdvertisingSettingsForm", iText);
}

const QString cFileFilter = QStringLiteral("JSON files (*.json);;Any file (*)");

// Settings files are small; anything larger is not one.
constexpr qint64 cMaxSettingsFileSize = 16 * 1024 * 1024;

// A read-only edit that reports a click (the item pickers).
class TClickFilter final : public QObject
{
public:
    // The parent owns the filter. The constructor of the form passes the watched edit itself, so
    // edit and filter are destroyed together.
    TClickFilter(QObject* iParent, std::function<void()> iOnClick)
        : QObject(iParent)
        , fOnClick(std::move(iOnClick))
    {
    }

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::MouseButtonRelease) {
            auto* widget = qobject_cast<QWidget*>(iWatched);
            // An event filter sees the event before the widget does, and a disabled widget drops
            // mouse events only in its own handler. Without this test a click on a greyed-out edit
            // would still call fOnClick.
            if (widget && widget->isEnabled())
                fOnClick();
        }
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fOnClick;
};

QLineEdit* ItemEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setReadOnly(true);
    edit->setPlaceholderText(Tr("Select..."));
    return edit;
}

} // namespace

TDBAdvertisingSettingsForm::TDBAdvertisingSettingsForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fConfig(iInstance, QString())
    , fStation(iStation)
{
    setWindowTitle(Tr("Advertising Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top, 1);

    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);
    auto* countRow = new QFormLayout;
    udBlockCount = new QSpinBox(this);
    // The upper limit is the same constant that SetBlockCount() clamps to, so a number typed here
    // passes through the clamp unchanged.
    udBlockCount->setRange(0, MAX_DB_AD_BLOCK);
    countRow->addRow(Tr("Number of available blocks:"), udBlockCount);
    left->addLayout(countRow);
    vstBlocks = new QListWidget(this);
    left->addWidget(vstBlocks, 1);

    auto* pages = new QTabWidget(this);
    top->addWidget(pages, 2);
    auto* general = new QWidget(pages);
    auto* generalForm = new QFormLayout(general);
    edName = new QLineEdit(general);
    generalForm->addRow(Tr("Name:"), edName);
    auto* sourceRow = new QHBoxLayout;
    cbSource = new QComboBox(general);
    cbSource->addItem(Tr("Internal scheduler"));
    // The row of an entry is the number stored in TAdBlockInfo::Source: row 0 is the internal
    // scheduler, row 3 is import source 3. ShowBlock() and WriteBack() use the index without a
    // lookup, so a new entry may only go at the end.
    for (int source = 1; source <= cAdImportSourceCount; ++source)
        cbSource->addItem(Tr("Import Source %1").arg(source));
    btnConfigure = new QPushButton(Tr("Configure..."), general);
    sourceRow->addWidget(cbSource, 1);
    sourceRow->addWidget(btnConfigure);
    generalForm->addRow(Tr("Source:"), sourceRow);
    udRegionCount = new QSpinBox(general);
    udRegionCount->setRange(0, 255);
    generalForm->addRow(Tr("Regions:"), udRegionCount);
    edAliasNumber = new QLineEdit(general);
    generalForm->addRow(Tr("Block number alias:"), edAliasNumber);
    dtpProjectedTime = new QTimeEdit(general);
    dtpProjectedTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    generalForm->addRow(Tr("Projected time:"), dtpProjectedTime);
    pages->addTab(general, Tr("General"));

    auto* items = new QWidget(pages);
    auto* itemsForm = new QFormLayout(items);
    edOpener = ItemEdit(items);
    edCloser = ItemEdit(items);
    edInliner = ItemEdit(items);
    itemsForm->addRow(Tr("Opener:"), edOpener);
    itemsForm->addRow(Tr("Closer:"), edCloser);
    itemsForm->addRow(Tr("Inliner:"), edInliner);
    pages->addTab(items, Tr("Items"));

    auto* container = new QWidget(pages);
    auto* containerForm = new QFormLayout(container);
    cbAlwaysContainer = new QCheckBox(Tr("Always create a container"), container);
    containerForm->addRow(cbAlwaysContainer);
    edContainerArtist = new QLineEdit(container);
    // A placeholder is only displayed. When the edit is left empty, WriteBack() stores an empty
    // artist and not this word.
    edContainerArtist->setPlaceholderText(Tr("Advertising"));
    containerForm->addRow(Tr("Artist:"), edContainerArtist);
    edContainerTitle = new QLineEdit(container);
    containerForm->addRow(Tr("Title:"), edContainerTitle);
    cbItemType = new QComboBox(container);
    cbItemType->addItems(TEnum<TPlaylistItemType>::GetCaptions());
    containerForm->addRow(Tr("Item type:"), cbItemType);
    edContainerColor = new QLineEdit(container);
    edContainerColor->setPlaceholderText(QStringLiteral("#RRGGBB"));
    containerForm->addRow(Tr("Color:"), edContainerColor);
    cbAutoFill = new QComboBox(container);
    cbAutoFill->addItems(TEnum<TAutoFillMethod>::GetCaptions());
    containerForm->addRow(Tr("Auto fill:"), cbAutoFill);
    edFiller = ItemEdit(container);
    containerForm->addRow(Tr("Filler item:"), edFiller);
    pages->addTab(container, Tr("Container"));

    auto* buttons = new QHBoxLayout;
    btnExport = new QPushButton(Tr("Export..."), this);
    btnImport = new QPushButton(Tr("Import..."), this);
    btnOK = new QPushButton(Tr("OK"), this);
    btnOK->setDefault(true);
    btnApply = new QPushButton(Tr("Apply"), this);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnImport);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Below "Administrator" the settings are shown but cannot be changed or stored.
    const TRef<IDBPermissions> permissions = fDBAccess->GetPermissions();
    // When no permissions object is available, the form falls back to read-only. The flag must be
    // set before ShowConfig() runs at the end, because UpdateControlStates() enables the detail
    // controls from it.
    fReadOnly = !permissions || permissions->GetUserLevel() < dbulAdmin;
    btnOK->setEnabled(!fReadOnly);
    btnApply->setEnabled(!fReadOnly);
    btnImport->setEnabled(!fReadOnly);
    udBlockCount->setReadOnly(fReadOnly);

    // Loaded before any signal is connected and before ShowConfig() fills the controls, so nothing
    // on screen can write into fConfig first.
    fConfig.LoadJSON(fDBAccess->GetStationConfigValue(fStation, QStringLiteral("AdvertisingConfig"), QString()));

    // The count changes through the user or through ShowConfig() and SetBlockCount() themselves.
    // The flag marks the second case, where a call back into SetBlockCount() would only repeat the
    // work.
    connect(udBlockCount, &QSpinBox::valueChanged, this, [this](int iValue) {
        if (!fDontUpdate)
            SetBlockCount(iValue);
    });
    connect(vstBlocks, &QListWidget::currentRowChanged, this, [this] { ShowBlock(); });
    // One handler serves all plain controls because WriteBack() copies the whole block each time.
    // The four item edits are not connected to it: they display an item, while the block stores
    // its ID.
    const auto changed = [this] { WriteBack(); };
    connect(edName, &QLineEdit::textChanged, this, changed);
    connect(cbSource, &QComboBox::currentIndexChanged, this, changed);
    connect(udRegionCount, &QSpinBox::valueChanged, this, changed);
    connect(cbAlwaysContainer, &QCheckBox::toggled, this, changed);
    connect(edContainerArtist, &QLineEdit::textChanged, this, changed);
    connect(edContainerTitle, &QLineEdit::textChanged, this, changed);
    connect(cbItemType, &QComboBox::currentIndexChanged, this, changed);
    connect(edContainerColor, &QLineEdit::textChanged, this, changed);
    connect(cbAutoFill, &QComboBox::currentIndexChanged, this, changed);
    connect(edAliasNumber, &QLineEdit::textChanged, this, changed);
    connect(dtpProjectedTime, &QTimeEdit::timeChanged, this, changed);
    // Takes a pointer to member instead of a reference to a string, since the block it applies to
    // is known only at the click. The same edit thus serves whichever block is focused then.
    const auto picker = [this](QLineEdit* iEdit, QString TAdBlockInfo::*iField) {
        iEdit->installEventFilter(new TClickFilter(iEdit, [this, iEdit, iField] { PickItemInto(iField, iEdit); }));
        connect(ItemEditClearAction(iEdit), &QAction::triggered, this, [this, iEdit, iField] {
            const int block = FocusedBlock();
            if (block < 1 || fReadOnly)
                return;
            // Works on the field inside fConfig, so clearing an item needs no WriteBack()
            // afterwards.
            ClearItemEdit(fDBAccess.Get(), iEdit, fConfig.Blocks[size_t(block)].*iField);
        });
    };
    picker(edOpener, &TAdBlockInfo::Opener);
    picker(edCloser, &TAdBlockInfo::Closer);
    picker(edInliner, &TAdBlockInfo::Inliner);
    picker(edFiller, &TAdBlockInfo::ContainerFiller);
    // The work behind the buttons reports errors by throwing, and an exception must not leave a
    // slot and travel through Qt's event loop. Guarded() ends it here with a message box.
    connect(btnConfigure, &QPushButton::clicked, this, [this] { Guarded([this] { ConfigureSource(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Guarded([this] { Apply(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // When Apply() throws, accept() is skipped and Guarded() shows the error. The dialog
            // then stays open with the edits still in fConfig.
            Apply();
            accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExport, &QPushButton::clicked, this, [this] {
        const QString name = Hooks.ExportFileName
                                 ? Hooks.ExportFileName()
                                 : QFileDialog::getSaveFileName(this, Tr("Export Advertising Settings"), QString(),
                                                                cFileFilter);
        if (name.isEmpty())
            return;
        // A name without a dot gets the extension, so "blocks" becomes "blocks.json", while
        // "blocks.txt" is kept as typed. An extension added here was not part of the name the file
        // dialog returned.
        Guarded([this, name] { ExportToFile(name.contains(u'.') ? name : name + QStringLiteral(".json")); });
    });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        const QString name = Hooks.ImportFileName ? Hooks.ImportFileName()
                                                  : QFileDialog::getOpenFileName(
                                                        this, Tr("Import Advertising Settings"), QString(), cFileFilter);
        if (!name.isEmpty())
            Guarded([this, name] { ImportFromFile(name); });
    });

    ShowConfig();
}

TDBAdvertisingSettingsForm::~TDBAdvertisingSettingsForm() = default;

void TDBAdvertisingSettingsForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
    }
}

void TDBAdvertisingSettingsForm::Apply()
{
    // The disabled buttons already prevent this for a user. The check here covers direct calls, as
    // Apply() is public.
    if (fReadOnly)
        throw EMessage(Tr("Only an administrator can change the advertising settings."));
    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("AdvertisingConfig"), fConfig.SaveJSON());
}

void TDBAdvertisingSettingsForm::ExportToFile(const QString& iFileName) const
{
    // Writes the working copy, including edits that have not been applied yet. It changes nothing
    // in the form, so it is also available when the form is read-only.
    WriteFileBytes(iFileName, fConfig.Save()->AsJSon(true, false).toUtf8());
}

void TDBAdvertisingSettingsForm::ImportFromFile(const QString& iFileName)
{
    const QByteArray bytes = ReadFileBytes(iFileName, cMaxSettingsFileSize);
    const TRef<IPersistentStorage> document = JSONToPersistentStorage(QString::fromUtf8(bytes));
    // Valid JSON is not enough: a document whose top level is an array or a plain value is
    // rejected before AsObject() is used.
    if (document->GetType() != ptObject)
        throw EMessage(Tr("%1 holds no advertising settings.").arg(iFileName));
    // Loaded into a copy first, so that a failure leaves the settings as they were.
    TDBAdvertisingConfig imported(Instance(), fConfig.SaveJSON());
    imported.Load(*document->AsObject());
    // fConfig is filled from what the copy saves, not from the file's document. The import changes
    // only the working settings, and the station value stays as it is until Apply().
    fConfig.Load(*imported.Save());
    ShowConfig();
}

void TDBAdvertisingSettingsForm::ShowConfig()
{
    // setValue() emits valueChanged, which would otherwise run SetBlockCount() in the middle of
    // the display. FillList() and ShowBlock() are called below in any case.
    fDontUpdate = true;
    udBlockCount->setValue(std::max(fConfig.GetBlockCount(), 0));
    fDontUpdate = false;
    for (QLineEdit* edit : {edOpener, edCloser, edInliner, edFiller})
        edit->clear();
    FillList();
    ShowBlock();
}

QString TDBAdvertisingSettingsForm::BlockRowText(int iBlock) const
{
    // Gives two lines per row. A block 2 named "Morning" with Source 3 becomes "Block 2: Morning"
    // above "Source 3", and Source 0 reads "Internal".
    const TAdBlockInfo& block = fConfig.Block(iBlock);
    const QString source = block.Source == 0 ? Tr("Internal") : Tr("Source %1").arg(block.Source);
    return Tr("Block %1").arg(iBlock) + QStringLiteral(": ") + block.Name + u'\n' + source;
}

void TDBAdvertisingSettingsForm::FillList()
{
    const int current = vstBlocks->currentRow();
    // Clearing and refilling would emit currentRowChanged and run ShowBlock() on a half-built
    // list. As the signal is blocked for the final selection too, callers have to call ShowBlock()
    // themselves afterwards.
    const QSignalBlocker blocker(vstBlocks);
    vstBlocks->clear();
    for (int block = 1; block <= fConfig.GetBlockCount(); ++block)
        vstBlocks->addItem(BlockRowText(block));
    // Keeps the selection where possible. With row 4 selected and the count cut from 5 to 3,
    // min(4, 2) selects the last row. An empty list gives -1, and no selection stays no selection.
    vstBlocks->setCurrentRow(std::min(current, vstBlocks->count() - 1));
}

void TDBAdvertisingSettingsForm::SetBlockCount(int iCount)
{
    fConfig.SetBlockCount(std::clamp(iCount, 0, MAX_DB_AD_BLOCK));
    // The values differ when the call did not come from the spin box or when the clamp changed the
    // number. The flag stops setValue() from calling back into this method.
    if (udBlockCount->value() != fConfig.GetBlockCount()) {
        fDontUpdate = true;
        udBlockCount->setValue(fConfig.GetBlockCount());
        fDontUpdate = false;
    }
    FillList();
    ShowBlock();
}

void TDBAdvertisingSettingsForm::FocusBlock(int iIndex)
{
    // iIndex is a row counted from 0, while FocusedBlock() answers with a block number counted
    // from 1: FocusBlock(0) focuses block 1. Selecting the row that is already current emits no
    // signal, hence the explicit ShowBlock().
    vstBlocks->setCurrentRow(iIndex);
    ShowBlock();
}

int TDBAdvertisingSettingsForm::FocusedBlock() const
{
    const int row = vstBlocks->currentRow();
    // The row is also compared with the configuration, because fConfig can already hold fewer
    // blocks than the list has rows until FillList() has run.
    return row >= 0 && row < fConfig.GetBlockCount() ? row + 1 : -1;
}

QList<QWidget*> TDBAdvertisingSettingsForm::DetailControls() const
{
    // The controls that belong to a single block and are enabled or disabled together. A new block
    // setting needs its control here as well as in ShowBlock() and WriteBack().
    return {edName,   cbSource,          udRegionCount,    edOpener,   edCloser, edInliner,      cbAlwaysContainer,
            edContainerArtist, edContainerTitle, cbItemType, edContainerColor, cbAutoFill, edFiller, edAliasNumber,
            dtpProjectedTime};
}

void TDBAdvertisingSettingsForm::ShowBlock()
{
    // Each setter below can emit a change signal that ends in WriteBack(). Without the flag, the
    // first setText() would write the controls still showing the previous block into the newly
    // focused one.
    fDontUpdate = true;
    const int number = FocusedBlock();
    // With no block focused the controls are emptied, so that values of the last block do not
    // remain visible in disabled controls.
    if (number < 1) {
        for (QLineEdit* edit : {edName, edOpener, edCloser, edInliner, edContainerArtist, edContainerTitle,
                                edContainerColor, edFiller, edAliasNumber})
            edit->clear();
        for (QComboBox* combo : {cbSource, cbItemType, cbAutoFill})
            combo->setCurrentIndex(-1);
        udRegionCount->setValue(0);
        cbAlwaysContainer->setChecked(false);
        dtpProjectedTime->setTime(QTime(0, 0));
    } else {
        const TAdBlockInfo& block = fConfig.Block(number);
        edName->setText(block.Name);
        edName->setPlaceholderText(Tr("Block %1").arg(number));
        cbSource->setCurrentIndex(block.Source >= 0 && block.Source < cbSource->count() ? block.Source : -1);
        udRegionCount->setValue(block.RegionCount);
        DisplayItemInEdit(fDBAccess.Get(), edOpener, block.Opener);
        DisplayItemInEdit(fDBAccess.Get(), edCloser, block.Closer);
        DisplayItemInEdit(fDBAccess.Get(), edInliner, block.Inliner);
        DisplayItemInEdit(fDBAccess.Get(), edFiller, block.ContainerFiller);
        cbAlwaysContainer->setChecked(block.AlwaysContainer);
        edContainerArtist->setText(block.ContainerArtist);
        edContainerTitle->setText(block.ContainerTitle);
        edContainerTitle->setPlaceholderText(block.Name.isEmpty() ? edName->placeholderText() : block.Name);
        edContainerColor->setText(ColorToHTML(block.ContainerColor));
        // Relies on the combo rows following the ordinals of the enumeration. WriteBack() makes
        // the reverse step with FromOrd(), so the rows must not be sorted or filtered.
        cbAutoFill->setCurrentIndex(int(block.ContainerAutoFillMethod));
        cbItemType->setCurrentIndex(int(block.ContainerItemType));
        edAliasNumber->setText(QString::number(block.ImportBlockNumber));
        // Appears when the alias is cleared and shows the number WriteBack() stores in that case.
        edAliasNumber->setPlaceholderText(QString::number(number));
        const TDateTimeParts time = block.ProjectedTime.TimePart().Decode();
        dtpProjectedTime->setTime(QTime(time.Hour, time.Minute, time.Second));
    }
    fDontUpdate = false;
    UpdateControlStates();
}

void TDBAdvertisingSettingsForm::WriteBack()
{
    // Runs before the early return, so that the Configure button follows the source combo even
    // while the controls are being filled.
    UpdateControlStates();
    const int number = FocusedBlock();
    if (fDontUpdate || number < 1)
        return;
    // Blocks is indexed by the block number itself, so block 1 is at index 1. ImportSources, in
    // contrast, is counted from 0.
    TAdBlockInfo& block = fConfig.Blocks[size_t(number)];
    block.Name = edName->text();
    block.Source = std::max(cbSource->currentIndex(), 0);
    block.RegionCount = udRegionCount->value();
    block.AlwaysContainer = cbAlwaysContainer->isChecked();
    block.ContainerArtist = edContainerArtist->text();
    block.ContainerTitle = edContainerTitle->text();
    // A combo without a selection has index -1, which max() turns into ordinal 0.
    block.ContainerItemType = TEnum<TPlaylistItemType>::FromOrd(std::max(cbItemType->currentIndex(), 0));
    TColor color = clNone;
    // Text that cannot be parsed as a color is stored as clNone without a message, since this runs
    // on every keystroke.
    block.ContainerColor = TryParseHTMLColor(edContainerColor->text().trimmed(), color) ? color : clNone;
    block.ContainerAutoFillMethod = TEnum<TAutoFillMethod>::FromOrd(std::max(cbAutoFill->currentIndex(), 0));
    bool ok = false;
    const int alias = edAliasNumber->text().toInt(&ok);
    // Text that is no integer falls back to the block's own number: in block 3, "7" stores 7 and
    // an empty edit stores 3.
    block.ImportBlockNumber = ok ? alias : number;
    const QTime time = dtpProjectedTime->time();
    // Converts the time to a fraction of a day: 12:00:00 is 43200 seconds, and 43200 / 86400.0 is
    // 0.5. The divisor must stay a floating-point number, as an integer division would always give
    // 0.
    block.ProjectedTime = TDateTime((time.hour() * 3600 + time.minute() * 60 + time.second()) / 86400.0);
    edContainerTitle->setPlaceholderText(block.Name.isEmpty() ? edName->placeholderText() : block.Name);
    // Only the text of this row is replaced. Rebuilding the list for each typed character is not
    // needed, as name and source appear in no other row.
    if (QListWidgetItem* row = vstBlocks->item(number - 1))
        row->setText(BlockRowText(number));
}

void TDBAdvertisingSettingsForm::UpdateControlStates()
{
    const bool editable = !fReadOnly && FocusedBlock() >= 1;
    for (QWidget* control : DetailControls())
        control->setEnabled(editable);
    // Must follow the loop, because it reads the enabled state that the loop has just given to
    // cbSource. Index 0, the internal scheduler, has nothing to configure.
    btnConfigure->setEnabled(cbSource->isEnabled() && cbSource->currentIndex() > 0);
}

void TDBAdvertisingSettingsForm::PickItemInto(QString TAdBlockInfo::*iField, QLineEdit* iEdit)
{
    const int number = FocusedBlock();
    if (number < 1 || fReadOnly)
        return;
    // A reference to the field in fConfig, so the assignment below changes the working settings
    // directly. An empty answer from the hook means Cancel and leaves the old ID in place.
    QString& id = fConfig.Blocks[size_t(number)].*iField;
    if (Hooks.PickItem) {
        const QString chosen = Hooks.PickItem(id);
        if (chosen.isEmpty())
            return;
        id = chosen;
        DisplayItemInEdit(fDBAccess.Get(), iEdit, id);
        return;
    }
    Guarded([&] { SelectItemForEdit(Instance(), Context(), fDBAccess.Get(), id, iEdit); });
}

void TDBAdvertisingSettingsForm::ConfigureSource()
{
    const int source = cbSource->currentIndex();
    // Rejects "no selection" (-1) and the internal scheduler (0). What remains maps to an index
    // one lower: source 1 uses ImportSources[0].
    if (source < 1 || source > cAdImportSourceCount)
        return;
    TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fConfig.ImportSources[size_t(source - 1)].Get(),
                                              Context());
}
