/*
 * Fills a dialog from the importer classes the instance's factory offers and hands the caller a
 * configured importer with the chosen files. The constructor flattens the classes' file filters
 * into two parallel lists, and the open dialog's 1-based filter index then picks the class.
 * SelectFiles is the one place that sets the files and that index; GetImporter and accept read
 * them later. The combo boxes hold enum ordinals, while the configuration holds enum keys, so
 * values are converted on the way in and out. GetImporter makes sense only after a successful
 * selection.
 */
#include "DB/GUI/Forms/Exchange/DBPlaylistImportSelectFilesForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBPlaylistImportSelectFilesForm, [](TClassInfoBuilder<TDBPlaylistImportSelectFilesForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("DBPlaylistImport");
// This entry is an integer, the open dialog's 1-based filter number; the other three are written
// as strings. The constructor, SelectFiles and accept share these names, so a changed name loses
// the choices users have saved.
const QString cFilterIndex = QStringLiteral("FilterIndex");
const QString cImportStyle = QStringLiteral("ImportStyle");
const QString cHourSplitMode = QStringLiteral("HourSplitMode");
const QString cHourSplitParameter = QStringLiteral("HourSplitParameter");

} // namespace

TDBPlaylistImportSelectFilesForm::TDBPlaylistImportSelectFilesForm(QWidget* iOwner, IInterface* iContext,
                                                                   IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Import Playlist Contents"));
    // Without an instance or a factory both lists stay empty and the dialog still opens.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        for (const TRef<IFactoryClass>& cls : factory->GetClasses(IPlaylistImporter::InterfaceID())) {
            TRef<IFileStorageClass> storage;
            // A class that does not support IFileStorageClass has no file filters to offer, so it
            // gets no entry.
            if (!Supports<IFileStorageClass>(cls, storage))
                continue;
            const TRef<IStrings> filters = storage->GetFileFilter();
            // The class is repeated for each of its filters to keep both lists the same length.
            // With two filters from class A and one from class B, fImporters is A, A, B, and
            // filter index 3 leads to fImporters[2], which is B.
            for (int index = 0; index < filters->GetCount(); ++index) {
                fFilters << filters->GetName(index);
                fImporters << cls;
            }
        }

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* filesRow = new QHBoxLayout;
    fFiles = new QListWidget(this);
    filesRow->addWidget(fFiles, 1);
    fSelect = new QPushButton(Tr("Select..."), this);
    filesRow->addWidget(fSelect, 0, Qt::AlignTop);
    form->addRow(Tr("Files:"), filesRow);
    fFileFormat = new QLabel(this);
    form->addRow(Tr("File format:"), fFileFormat);
    fStyle = new QComboBox(this);
    // The row number is later taken as the enum's ordinal, so the captions must stay in ordinal
    // order, with nothing inserted or sorted. The same holds for the split mode box.
    fStyle->addItems(TEnum<TPlaylistImportStyle>::Table().Captions({}));
    form->addRow(Tr("File style:"), fStyle);
    auto* splitRow = new QHBoxLayout;
    fSplitMode = new QComboBox(this);
    fSplitMode->addItems(TEnum<TPlaylistSplitMode>::Table().Captions({}));
    fSplitParameter = new QLineEdit(this);
    splitRow->addWidget(fSplitMode, 1);
    splitRow->addWidget(fSplitParameter, 1);
    form->addRow(Tr("Split hour by:"), splitRow);
    layout->addLayout(form, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    fOK = new QPushButton(Tr("OK"), this);
    fOK->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(fOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(fSelect, &QPushButton::clicked, this, [this] { SelectFiles(); });
    connect(fOK, &QPushButton::clicked, this, &TDBPlaylistImportSelectFilesForm::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Falls back to the given default when there is no configuration, so the controls below are
    // set either way.
    const auto read = [config](const QString& iKey, const QString& iDefault) {
        return config ? config->ReadString(cPreferences, cSection, iKey, iDefault) : iDefault;
    };
    // The saved text is an enum key, turned into an ordinal to select the row; isDay is the
    // fallback for a key that does not convert.
    fStyle->setCurrentIndex(TEnum<TPlaylistImportStyle>::ToOrd(
        TEnum<TPlaylistImportStyle>::FromKeyDef(read(cImportStyle, QStringLiteral("Day")), isDay)));
    fSplitMode->setCurrentIndex(TEnum<TPlaylistSplitMode>::ToOrd(
        TEnum<TPlaylistSplitMode>::FromKeyDef(read(cHourSplitMode, QStringLiteral("Automatic")), smAutomatic)));
    fSplitParameter->setText(read(cHourSplitParameter, QString()));
    resize(560, 360);
    UpdateControls();
}

TDBPlaylistImportSelectFilesForm::~TDBPlaylistImportSelectFilesForm() = default;

// Each call creates another importer from the current state of the controls, so edits made after
// an earlier call do not reach the importer returned then.
TRef<IPlaylistImporter> TDBPlaylistImportSelectFilesForm::GetImporter() const
{
    // The index is 0 until files were chosen, so calling this too early ends here as well.
    if (fFilterIndex < 1 || fFilterIndex > fImporters.size())
        throw EMessage(Tr("Invalid file format."));
    const TRef<IPlaylistImporter> importer =
        QueryForced<IPlaylistImporter>(fImporters[fFilterIndex - 1]->CreateInstance(Instance()));
    // With no valid row selected, SetHourSplitMode is not called and the importer keeps the mode
    // it was created with.
    TPlaylistSplitMode mode = smAutomatic;
    if (TEnum<TPlaylistSplitMode>::TryFromOrd(fSplitMode->currentIndex(), mode))
        importer->SetHourSplitMode(mode);
    importer->SetHourSplitParameter(fSplitParameter->text());
    return importer;
}

TPlaylistImportStyle TDBPlaylistImportSelectFilesForm::GetImportStyle() const
{
    // A box without a valid row, such as index -1, counts as a day file.
    TPlaylistImportStyle style = isDay;
    return TEnum<TPlaylistImportStyle>::TryFromOrd(fStyle->currentIndex(), style) ? style : isDay;
}

void TDBPlaylistImportSelectFilesForm::SelectFiles()
{
    TFileDialogRequest request;
    request.Title = windowTitle();
    request.Filters = fFilters;
    request.MultiSelect = true;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // A choice made in this dialog wins over the saved one, and the first filter is used when
    // there is neither.
    request.FilterIndex =
        fFilterIndex > 0 ? fFilterIndex : config ? config->ReadInteger(cPreferences, cSection, cFilterIndex, 1) : 1;
    // The saved number may come from a run with more filters: a saved 7 with 4 filters now becomes
    // 1.
    if (request.FilterIndex < 1 || request.FilterIndex > fFilters.size())
        request.FilterIndex = 1;
    const TFileDialogResult result = (OpenDialog ? OpenDialog : StandardFileDialog(this))(request);
    // Cancelling keeps the files and format of an earlier selection.
    if (!result.Accepted || result.Files.isEmpty())
        return;
    // A new selection replaces the old one completely; files are not added to it.
    fFilenames = result.Files;
    fFilterIndex = result.FilterIndex;
    fFiles->clear();
    fFiles->addItems(fFilenames);
    // An index outside the list leaves the format label blank, and GetImporter then raises its
    // error.
    fFileFormat->setText(fFilterIndex >= 1 && fFilterIndex <= fImporters.size()
                             ? fImporters[fFilterIndex - 1]->GetClassDescription()
                             : QString());
    UpdateControls();
}

void TDBPlaylistImportSelectFilesForm::accept()
{
    // The disabled OK button does not cover direct calls of accept, so an empty selection is
    // stopped here too and the dialog stays open.
    if (fFilenames.isEmpty())
        return;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        config->WriteInteger(cPreferences, cSection, cFilterIndex, fFilterIndex);
        config->WriteString(cPreferences, cSection, cImportStyle, TEnum<TPlaylistImportStyle>::ToKey(GetImportStyle()));
        TPlaylistSplitMode mode = smAutomatic;
        // The result can be ignored because mode already holds smAutomatic, which is then what
        // gets saved.
        TEnum<TPlaylistSplitMode>::TryFromOrd(fSplitMode->currentIndex(), mode);
        config->WriteString(cPreferences, cSection, cHourSplitMode, TEnum<TPlaylistSplitMode>::ToKey(mode));
        config->WriteString(cPreferences, cSection, cHourSplitParameter, fSplitParameter->text());
        config->Flush();
    }
    TBaseInstanceForm::accept();
}

// The zero timer lets this event finish before the modal open dialog starts from the event loop.
// It is bound to the form, so it does not fire once the form is destroyed.
void TDBPlaylistImportSelectFilesForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // The files come first: the open dialog follows the first show at once.
    if (fFirstShow && fFilenames.isEmpty())
        QTimer::singleShot(0, this, [this] { SelectFiles(); });
    // Cleared on the first show whether or not the dialog was started, so hiding and showing the
    // form again does not ask a second time.
    fFirstShow = false;
}

void TDBPlaylistImportSelectFilesForm::UpdateControls()
{
    fOK->setEnabled(!fFilenames.isEmpty());
}
