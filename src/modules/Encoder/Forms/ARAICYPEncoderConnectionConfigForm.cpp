/*
 * Builds the pages of the Advanced ICY connection dialog and carries values between the widgets
 * and the connection object. Line edits are linked to named properties in the class registration,
 * while the two trees work on member arrays. DoLoad fills those arrays and draws the rows,
 * itemChanged carries each user edit into them, and DoSave hands them to the connection. The
 * row-drawing methods raise a shared flag so that their own cell writes are not taken for user
 * edits. The base class part runs first in construction, load and save, because it supplies the
 * tab control the pages go into.
 */
#include "modules/Encoder/Forms/ARAICYPEncoderConnectionConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Looks the text up under one fixed context, since free functions and lambdas have no class
// context of their own. Without a matching translation Qt returns the source text.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// A fixed drop-down list as the cell editor.
class TFixedListDelegate : public QStyledItemDelegate
{
public:
    // The list is taken by value, so the delegate keeps its own entries. Entries added to the
    // form's list after this point do not appear in the drop-down.
    TFixedListDelegate(QObject* iParent, QStringList iItems) : QStyledItemDelegate(iParent), fItems(std::move(iItems)) {}

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(iParent);
        box->addItems(fItems);
        return box;
    }
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        auto* box = static_cast<QComboBox*>(iEditor);
        // indexOf gives -1 for a text that is not in the list, and qMax turns that into entry 0,
        // so the box opens with a selection whenever the list has entries.
        box->setCurrentIndex(qMax(0, int(fItems.indexOf(iIndex.data().toString()))));
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        // Writing through the model is what makes the tree emit itemChanged, and the handlers
        // connected in the form's constructor take the edit from there.
        iModel->setData(iIndex, static_cast<QComboBox*>(iEditor)->currentText());
    }

private:
    QStringList fItems;
};

QLineEdit* NewDigitsEdit(QWidget* iParent, const QString& iText = QString())
{
    auto* edit = new QLineEdit(iText, iParent);
    // The edit owns the validator, so both go together. It restricts typing only: text set from
    // code, such as iText, is not checked by it.
    edit->setValidator(new QIntValidator(0, 999999, edit));
    return edit;
}

} // namespace

KV_DEFINE_CLASS(TARAICYPEncoderConnectionConfigForm, [](TClassInfoBuilder<TARAICYPEncoderConnectionConfigForm>& b) {
    // Names the same interface that DoLoad and DoSave query the object for.
    b.Attribute(SupportsObjectAttribute(IARAICYPEncoderConnection::InterfaceID()));
    using F = TARAICYPEncoderConnectionConfigForm;
    // Each link pairs a widget member with a property by its name as a string, so the compiler
    // does not notice a renamed property. The two trees have no link, because they show arrays
    // that DoLoad and DoSave transfer by hand.
    b.Field("edHost", &F::edHost, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("edPort", &F::edPort, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("edUser", &F::edUser, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("edPassword", &F::edPassword, LinkToAttribute(QStringLiteral("Password"), QString(), 0));
    b.Field("edMountpoint", &F::edMountpoint, LinkToAttribute(QStringLiteral("Mountpoint"), QString(), 0));
    b.Field("edBlockDuration", &F::edBlockDuration, LinkToAttribute(QStringLiteral("BlockDuration"), QString(), 0));
    b.Field("edStationName", &F::edStationName, LinkToAttribute(QStringLiteral("StationName"), QString(), 0));
    b.Field("edStationGenre", &F::edStationGenre, LinkToAttribute(QStringLiteral("StationGenre"), QString(), 0));
})

TARAICYPEncoderConnectionConfigForm::TARAICYPEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    // The captions are appended in enum order without gaps, so a list index is also the enum
    // value. Both directions rely on this: ShowBitrateRow looks up by mode,
    // vstBitrateConfigNewText turns the index back into a mode. The list must be complete before
    // the delegate below takes its copy.
    for (int mode = 0; mode < TEnum<TLameStereoMode2>::Table().Count(); ++mode)
        fStereoModeList.append(TEnum<TLameStereoMode2>::ToCaption(static_cast<TLameStereoMode2>(mode)));
    // The empty entry comes first, so it is also the one a drop-down falls back to when a cell's
    // text is not in the list.
    fItemTypeList << QString();
    // These strings are stored in the mapping exactly as listed, so they are not passed through Tr
    // like the visible labels.
    for (const char* type : {"ADVERTISEMENT", "COMEDY", "JINGLE", "MUSIC", "NEWS", "TRAFFIC", "VOICE", "WEATHER",
                             "X-TYPE-1", "X-TYPE-2", "X-TYPE-3", "X-TYPE-4", "X-TYPE-5"})
        fItemTypeList << QString::fromLatin1(type);

    auto* server = new QWidget(Pages());
    auto* serverLayout = new QVBoxLayout(server);
    auto* connection = new QGroupBox(Tr("Connection Parameters"), server);
    auto* connectionLayout = new QFormLayout(connection);
    edHost = new QLineEdit(connection);
    connectionLayout->addRow(Tr("Host name or IP:"), edHost);
    edPort = NewDigitsEdit(connection, QStringLiteral("8000"));
    connectionLayout->addRow(Tr("Port:"), edPort);
    edUser = new QLineEdit(connection);
    connectionLayout->addRow(Tr("User:"), edUser);
    edPassword = new QLineEdit(connection);
    edPassword->setEchoMode(QLineEdit::Password);
    connectionLayout->addRow(Tr("Password:"), edPassword);
    edMountpoint = new QLineEdit(connection);
    connectionLayout->addRow(Tr("Mount point:"), edMountpoint);
    edBlockDuration = NewDigitsEdit(connection);
    connectionLayout->addRow(Tr("Block duration (ms):"), edBlockDuration);
    serverLayout->addWidget(connection);
    auto* bitrates = new QGroupBox(Tr("Bitrates"), server);
    auto* bitratesLayout = new QVBoxLayout(bitrates);
    vstBitrateConfig = new QTreeWidget(bitrates);
    vstBitrateConfig->setRootIsDecorated(false);
    vstBitrateConfig->setHeaderLabels({Tr("Bitrate/Enabled"), Tr("Stereo/Mono"), Tr("Quality")});
    // CurrentChanged opens an editor as soon as the current cell moves, so one can easily still be
    // open when the user saves. DoSave deals with that.
    vstBitrateConfig->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    // Only the mode column gets the drop-down. Quality keeps the default text editor, so its input
    // has to be parsed later. A view does not own its delegate, hence the tree as parent.
    vstBitrateConfig->setItemDelegateForColumn(1, new TFixedListDelegate(vstBitrateConfig, fStereoModeList));
    // Row n stands for cARAICBitrates[n] and for fBitrateConfig[n], so rows must stay in this
    // order. The cells get their text in ShowBitrateRow. The handler is connected further down, so
    // setting the check state here triggers nothing.
    for (size_t row = 0; row < cARAICBitrates.size(); ++row) {
        auto* item = new QTreeWidgetItem(vstBitrateConfig);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(0, Qt::Unchecked);
    }
    bitratesLayout->addWidget(vstBitrateConfig);
    serverLayout->addWidget(bitrates, 1);
    Pages()->insertTab(0, server, Tr("Server"));

    auto* metadata = new QWidget(Pages());
    auto* metadataLayout = new QVBoxLayout(metadata);
    auto* station = new QGroupBox(Tr("Station"), metadata);
    auto* stationLayout = new QFormLayout(station);
    edStationName = new QLineEdit(station);
    stationLayout->addRow(Tr("Name:"), edStationName);
    edStationGenre = new QLineEdit(station);
    stationLayout->addRow(Tr("Genre:"), edStationGenre);
    metadataLayout->addWidget(station);
    auto* types = new QGroupBox(Tr("Item Types"), metadata);
    auto* typesLayout = new QVBoxLayout(types);
    vstItemTypeMapping = new QTreeWidget(types);
    vstItemTypeMapping->setRootIsDecorated(false);
    vstItemTypeMapping->setHeaderLabels({Tr("Item Type"), Tr("ARAIC Type")});
    vstItemTypeMapping->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    vstItemTypeMapping->setItemDelegateForColumn(1, new TFixedListDelegate(vstItemTypeMapping, fItemTypeList));
    // The row number is the enum value of the item type and at the same time the index into
    // fItemTypeMapping.
    for (int row = 0; row < cPlaylistItemTypeCount; ++row) {
        auto* item = new QTreeWidgetItem(vstItemTypeMapping);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setText(0, TEnum<TPlaylistItemType>::ToCaption(static_cast<TPlaylistItemType>(row)));
    }
    typesLayout->addWidget(vstItemTypeMapping);
    metadataLayout->addWidget(types, 1);
    Pages()->insertTab(1, metadata, Tr("Metadata"));
    // Inserting a tab in front of the current one keeps the old page current. The base's first
    // page was at index 0 and has moved to 2 after the two insertions, so the first page must be
    // selected explicitly.
    Pages()->setCurrentIndex(0);

    connect(vstBitrateConfig, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* iItem, int iColumn) {
        // Without this check, the first setText in ShowBitrateRow would come back here with the
        // old check mark still in the cell and overwrite Enabled before the stored value was
        // shown.
        if (fUpdating)
            return;
        const int row = vstBitrateConfig->indexOfTopLevelItem(iItem);
        // Column 0 holds both the number and the check box, and a change to either arrives here.
        // Only the check state is taken over.
        if (iColumn == 0)
            fBitrateConfig[size_t(row)].Enabled = iItem->checkState(0) == Qt::Checked;
        else
            vstBitrateConfigNewText(row, iColumn, iItem->text(iColumn));
        // Redrawing puts the bitrate number back if its text was edited. For the other columns the
        // row has already been redrawn and this changes nothing.
        ShowBitrateRow(row);
    });
    connect(vstItemTypeMapping, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* iItem, int iColumn) {
        if (fUpdating || iColumn != 1)
            return;
        vstItemTypeMappingNewText(vstItemTypeMapping->indexOfTopLevelItem(iItem), iItem->text(1));
    });
}

TARAICYPEncoderConnectionConfigForm::~TARAICYPEncoderConnectionConfigForm() = default;

// Draws one row from the array. iRow must be a valid row, since neither the array access nor the
// item pointer is checked. The flag is a plain bool that is cleared at the end, so calls must not
// be nested.
void TARAICYPEncoderConnectionConfigForm::ShowBitrateRow(int iRow)
{
    const TARAICBitrateConfig& config = fBitrateConfig[size_t(iRow)];
    QTreeWidgetItem* item = vstBitrateConfig->topLevelItem(iRow);
    fUpdating = true;
    item->setText(0, QString::number(cARAICBitrates[size_t(iRow)]));
    item->setCheckState(0, config.Enabled ? Qt::Checked : Qt::Unchecked);
    // value() yields an empty string for a mode outside the list, where at() would assert.
    item->setText(1, fStereoModeList.value(int(config.Mode)));
    item->setText(2, QString::number(config.Quality));
    fUpdating = false;
}

void TARAICYPEncoderConnectionConfigForm::ShowMappingRow(int iRow)
{
    fUpdating = true;
    // The setText is covered by the flag for the same reason as in the bitrate tree. The row must
    // exist, because the item is used without a null check.
    vstItemTypeMapping->topLevelItem(iRow)->setText(1, fItemTypeMapping[size_t(iRow)]);
    fUpdating = false;
}

void TARAICYPEncoderConnectionConfigForm::vstBitrateConfigNewText(int iRow, int iColumn, const QString& iText)
{
    // indexOfTopLevelItem returns -1 for an item it does not find, and this guard stops such a row
    // before it is used as an index.
    if (iRow < 0 || iRow >= int(fBitrateConfig.size()))
        return;
    TARAICBitrateConfig& config = fBitrateConfig[size_t(iRow)];
    if (iColumn == 1) {
        // The reverse of the caption lookup. An unknown caption gives -1 and the former mode
        // stays.
        const int mode = int(fStereoModeList.indexOf(iText));
        if (mode >= 0)
            config.Mode = static_cast<TLameStereoMode2>(mode);
    } else if (iColumn == 2) {
        bool ok = false;
        // Surrounding blanks are accepted, so " 5 " is stored as 5, while "abc" or an empty cell
        // fails the conversion.
        const int quality = iText.trimmed().toInt(&ok);
        if (ok)
            config.Quality = quality;
    }
    // Redraws after rejected input too: with a stored quality of 4, typing "abc" makes the cell
    // show 4 again.
    ShowBitrateRow(iRow);
}

void TARAICYPEncoderConnectionConfigForm::vstItemTypeMappingNewText(int iRow, const QString& iText)
{
    if (iRow < 0 || iRow >= int(fItemTypeMapping.size()))
        return;
    fItemTypeMapping[size_t(iRow)] = iText;
    ShowMappingRow(iRow);
}

void TARAICYPEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoLoad(iObject);
    const TRef<IARAICYPEncoderConnection> connection = QueryForced<IARAICYPEncoderConnection>(iObject);
    // Both arrays are replaced as a whole, which drops earlier edits. Their lengths must not
    // exceed the row counts built in the constructor, because the loops below draw one row per
    // element.
    fBitrateConfig = connection->GetBitrateConfig();
    fItemTypeMapping = connection->GetItemTypeMapping();
    for (int row = 0; row < int(fBitrateConfig.size()); ++row)
        ShowBitrateRow(row);
    for (int row = 0; row < int(fItemTypeMapping.size()); ++row)
        ShowMappingRow(row);
}

void TARAICYPEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoSave(iObject);
    // A cell editor still open commits first.
    for (QTreeWidget* tree : {vstBitrateConfig, vstItemTypeMapping}) {
        const QModelIndex current = tree->currentIndex();
        // indexWidget also returns an open delegate editor. Emitting commitData makes the view run
        // setModelData at once, which leads through itemChanged into the arrays. This has to
        // happen before the setters below, or the last edit would be missing.
        if (QWidget* editor = current.isValid() ? tree->indexWidget(current) : nullptr)
            emit tree->itemDelegateForIndex(current)->commitData(editor);
    }
    const TRef<IARAICYPEncoderConnection> connection = QueryForced<IARAICYPEncoderConnection>(iObject);
    connection->SetBitrateConfig(fBitrateConfig);
    connection->SetItemTypeMapping(fItemTypeMapping);
}
