/*
 * Builds the server group and the "Transcoding" tab on top of the common connection dialog and
 * keeps an edited copy of the quality per purpose. DoLoad fills that copy from the database
 * object, a click on a quality cell leads through StartEdit to a combo box, CellTextChanged takes
 * the chosen caption back into the copy, and DoSave writes it out. The address fields are linked
 * to their properties by name at registration. The back end and the authentication client are made
 * from the fields as they stand, saved or not.
 */
#include "modules/DBClient/Forms/DBClientDatabaseConfigForm.h"

#include "DB/GUI/Forms/ComboBoxEditLink.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "modules/DBClient/DBClientBackend.h"
#include "modules/DBClient/DBClientDatabase.h"
#include "modules/DBClient/DBServerNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Ties the form to objects that support IDBClientDatabase. The four address fields are linked by
// property name, so neither DoLoad nor DoSave mentions them; the quality mapping has no such link
// and is copied there by hand.
KV_DEFINE_CLASS(TDBClientDatabaseConfigForm, [](TClassInfoBuilder<TDBClientDatabaseConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBClientDatabase::InterfaceID()));
    using F = TDBClientDatabaseConfigForm;
    b.Field("edHost", &F::edHost, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("edPort", &F::edPort, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("edPath", &F::edPath, LinkToAttribute(QStringLiteral("Path"), QString(), 0));
    b.Field("cbUseSSL", &F::cbUseSSL, LinkToAttribute(QStringLiteral("UseSSL"), QString(), 0));
})

namespace {

// Looks texts up in the context "Kestrova", not in one named after the class; a text filed under
// another context would stay untranslated.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// The position of a caption in fQualityCaptions is used as the numeric value of its TAudioQuality
// in both directions, so the list must stay in the order of the enum's values, starting at 0, and
// must not be sorted or filtered.
TDBClientDatabaseConfigForm::TDBClientDatabaseConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseDBConfigForm(iOwner, iContext, iInstance)
    , fQualityCaptions(EnumTable(EnumTypeInfo<TAudioQuality>()).Captions({}))
{
    auto* server = new QGroupBox(Tr("Database Server"), tsConnection);
    auto* form = new QFormLayout(server);
    edHost = new QLineEdit(server);
    form->addRow(Tr("Host name or IP:"), edHost);
    edPort = new QLineEdit(server);
    form->addRow(Tr("Port:"), edPort);
    edPath = new QLineEdit(server);
    form->addRow(Tr("Path:"), edPath);
    form->addRow(QString(), new QLabel(Tr("(leave empty to use default path)"), server));
    cbUseSSL = new QCheckBox(Tr("Use SSL/HTTPS"), server);
    form->addRow(QString(), cbUseSSL);
    // Puts the server group above what the base class has already placed on the connection page.
    // This relies on that page having a QVBoxLayout.
    qobject_cast<QVBoxLayout*>(tsConnection->layout())->insertWidget(0, server);

    tsTranscoding = new QWidget(this);
    auto* layout = new QVBoxLayout(tsTranscoding);
    auto* note = new QLabel(Tr("To save bandwidth and reduce delay when opening audio files from the server, you can "
                               "request lower quality audio files for particular purposes. These setting will only "
                               "have effect if transcoding is enabled on the server as well."),
                            tsTranscoding);
    note->setWordWrap(true);
    layout->addWidget(note);
    vstQualityMapping = new QTreeWidget(tsTranscoding);
    vstQualityMapping->setColumnCount(2);
    vstQualityMapping->setHeaderLabels({Tr("Purpose"), Tr("Quality")});
    vstQualityMapping->setRootIsDecorated(false);
    vstQualityMapping->header()->setStretchLastSection(true);
    // The form's own editor opens cells; the view's editing stays off.
    vstQualityMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // In declaration order. The shared caption table names the last two
    // the other way round; this list says what each row is.
    static const char* const purposes[cAudioPurposeCount] = {
        "On Air Playback", "PFL", "Voice Tracking", "Mixdown", "Analysis", "Import", "Export",
        "Update Dynamic Content", "Other"};
    // The row number is later cast to TAudioPurpose, so rows must not be sorted or moved. A new
    // purpose needs its name at the matching place in the array: a surplus name does not compile,
    // but a missing one would leave a null pointer here.
    for (const char* purpose : purposes) {
        auto* item = new QTreeWidgetItem(vstQualityMapping);
        item->setText(0, Tr(purpose));
    }
    layout->addWidget(vstQualityMapping, 1);
    // After the connection tab, before storage redirection.
    Pages()->insertTab(Pages()->indexOf(tsStorageRedirection), tsTranscoding, Tr("Transcoding"));
    Pages()->setCurrentIndex(0);

    // The rows get their first texts before itemChanged is connected.
    ShowQualityRows();
    connect(vstQualityMapping, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* iItem, int iColumn) { CellTextChanged(iItem, iColumn); });
    // One click opens the editor: selecting a cell queues its edit.
    connect(vstQualityMapping, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* iItem, int iColumn) {
        // The queued call carries the row number, not the item pointer, because the item could be
        // gone by the time it runs. With the form as its context, the call is dropped if the form
        // is destroyed first.
        const int row = vstQualityMapping->indexOfTopLevelItem(iItem);
        QMetaObject::invokeMethod(this, [this, row, iColumn] { StartEdit(row, iColumn); }, Qt::QueuedConnection);
    });
}

// Lets go of an open editor while the tree still exists; the child widgets are only destroyed
// later, in the QWidget destructor.
TDBClientDatabaseConfigForm::~TDBClientDatabaseConfigForm()
{
    fEditLink = nullptr;
}

QString TDBClientDatabaseConfigForm::GetServerURLFromSettings() const
{
    // A port text that is no number becomes 0, as toInt returns 0 on failure; nothing is reported
    // here.
    return DBServerBaseURL(edHost->text(), edPort->text().trimmed().toInt(), edPath->text(), cbUseSSL->isChecked());
}

// Writes the whole quality column from fQualityMapping. fFilling must be set around it: setText
// emits itemChanged, which calls CellTextChanged, which calls this method again and would never
// end. A quality outside the caption list shows as an empty text.
void TDBClientDatabaseConfigForm::ShowQualityRows()
{
    fFilling = true;
    for (int purpose = 0; purpose < cAudioPurposeCount; ++purpose)
        vstQualityMapping->topLevelItem(purpose)->setText(
            1, fQualityCaptions.value(int(fQualityMapping[TAudioPurpose(purpose)])));
    fFilling = false;
}

void TDBClientDatabaseConfigForm::CellTextChanged(QTreeWidgetItem* iItem, int iColumn)
{
    if (fFilling || iColumn != 1)
        return;
    const int row = vstQualityMapping->indexOfTopLevelItem(iItem);
    // The index of the caption is the new quality: choosing the third caption in the second row
    // stores TAudioQuality(2) for TAudioPurpose(1). An unknown text gives -1 and leaves the
    // mapping alone.
    const int quality = fQualityCaptions.indexOf(iItem->text(1));
    if (row >= 0 && row < cAudioPurposeCount && quality >= 0)
        fQualityMapping[TAudioPurpose(row)] = TAudioQuality(quality);
    // A text that is no caption shows the mapped quality again.
    ShowQualityRows();
}

void TDBClientDatabaseConfigForm::StartEdit(int iRow, int iColumn)
{
    // The row may be -1 here, since indexOfTopLevelItem gives that for an item it does not find.
    if (iColumn != 1 || iRow < 0 || iRow >= cAudioPurposeCount)
        return;
    // Finishes the edit of another cell first, so at most one link is open and the earlier choice
    // is kept.
    EndEdit();
    const TRef<IStrings> captions = MakeRef<TStringsAdapter>();
    captions->AddStringArray(fQualityCaptions);
    fEditLink = MakeRef<TComboListBoxEditLink>(captions.Get());
    // PrepareEdit gets the row as an index of column 0 and the column separately, while SetBounds
    // below needs the rectangle of the edited cell itself.
    const QModelIndex cell = vstQualityMapping->model()->index(iRow, 0);
    if (!fEditLink->PrepareEdit(vstQualityMapping, cell, iColumn)) {
        fEditLink = nullptr;
        return;
    }
    fEditLink->SetBounds(vstQualityMapping->visualRect(vstQualityMapping->model()->index(iRow, iColumn)));
    // When the edit does not begin, the link is dropped, so that EditLink() is null while nothing
    // is being edited.
    if (!fEditLink->BeginEdit())
        fEditLink = nullptr;
}

void TDBClientDatabaseConfigForm::EndEdit()
{
    // The member is cleared before the link ends its edit, so a nested call of EndEdit finds
    // nothing to do. The local reference keeps the link alive until its own EndEdit has returned.
    if (const TRef<TComboListBoxEditLink> link = std::exchange(fEditLink, nullptr))
        link->EndEdit();
}

void TDBClientDatabaseConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBConfigForm::DoLoad(iObject);
    // From here on edits change only the form's copy; the database object keeps its mapping until
    // DoSave.
    fQualityMapping = QueryForced<IDBClientDatabase>(iObject)->GetAudioQualityMapping();
    ShowQualityRows();
}

void TDBClientDatabaseConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBConfigForm::DoSave(iObject);
    // Must come before the mapping is written: ending the edit puts the chosen text into the cell,
    // and CellTextChanged then carries it into fQualityMapping. The other way round, a choice in a
    // cell still open would be lost.
    EndEdit();
    QueryForced<IDBClientDatabase>(iObject)->SetAudioQualityMapping(fQualityMapping);
}

TRef<IDBBackend> TDBClientDatabaseConfigForm::CreateBackendFromSettings()
{
    // The back end gets the API address, with "api/v" and the version after the server's path; the
    // authentication client below gets the server's address without that suffix.
    return TRef<IDBBackend>(
        TDBClientBackend::Create(Instance(), GetAuthDataFromSettings(), DBServerAPIURL(GetServerURLFromSettings()))
            .Get());
}

TRef<IDBAuthClient> TDBClientDatabaseConfigForm::CreateAuthClientFromSettings()
{
    return TRef<IDBAuthClient>(MakeInstanceObject<TDBClientAuthClient>(Instance(), GetServerURLFromSettings()).Get());
}
