/*
 * Builds the "Settings" page in the constructor and carries four texts between its edits and the
 * database object. DoLoad and DoSave each run the base form's part first, then reach the object
 * through IiTunesDatabase, so the form knows nothing of the class behind it. Typing a pattern runs
 * UpdateSample, which shows its expansion beside the edit and changes no setting.
 */
#include "modules/MiscDatabases/Forms/ITunesDatabaseConfigForm.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/MiscDatabases/ITunesDatabase.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TiTunesDatabaseConfigForm, [](TClassInfoBuilder<TiTunesDatabaseConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IiTunesDatabase::InterfaceID()));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TiTunesDatabaseConfigForm::TiTunesDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDatabaseConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);

    auto* fileGroup = new QGroupBox(Tr("iTunes Music Library.xml File"), page);
    auto* fileLayout = new QHBoxLayout(fileGroup);
    edFilename = new QLineEdit(fileGroup);
    btnSelectDir = new QPushButton(QStringLiteral("..."), fileGroup);
    fileLayout->addWidget(edFilename, 1);
    fileLayout->addWidget(btnSelectDir);
    pageLayout->addWidget(fileGroup);

    auto* substGroup = new QGroupBox(Tr("Path Substitution"), page);
    auto* substLayout = new QFormLayout(substGroup);
    edSubstPathFrom = new QLineEdit(substGroup);
    edSubstPathTo = new QLineEdit(substGroup);
    substLayout->addRow(Tr("Replace..."), edSubstPathFrom);
    substLayout->addRow(Tr("With..."), edSubstPathTo);
    pageLayout->addWidget(substGroup);

    auto* patternGroup = new QGroupBox(Tr("Hourly Playlist Pattern"), page);
    auto* patternLayout = new QFormLayout(patternGroup);
    edPlaylistPattern = new QLineEdit(patternGroup);
    lblPlaylistPatternSample = new QLabel(patternGroup);
    patternLayout->addRow(edPlaylistPattern);
    patternLayout->addRow(Tr("Resolves to:"), lblPlaylistPatternSample);
    pageLayout->addWidget(patternGroup);
    pageLayout->addStretch();

    AddPage(page, Tr("Settings"));
    // Index 0 is whichever page comes first, so the form opens there however many pages the base
    // has added.
    Pages()->setCurrentIndex(0);
    // The lambda drops the signal's checked flag and calls SelectFile with its empty default,
    // which leads to the real file dialog.
    connect(btnSelectDir, &QPushButton::clicked, this, [this] { SelectFile(); });
    connect(edPlaylistPattern, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
}

TiTunesDatabaseConfigForm::~TiTunesDatabaseConfigForm() = default;

void TiTunesDatabaseConfigForm::UpdateSample()
{
    // Expanded when called, so the sample stays as it is until the pattern changes or the form is
    // loaded again.
    lblPlaylistPatternSample->setText(ExpandVariables(Instance(), edPlaylistPattern->text()));
}

void TiTunesDatabaseConfigForm::SelectFile(const TChooseFile& iChoose)
{
    const QString title = Tr("Select File");
    const QString filter = Tr("XML Files (*.xml);;All Files (*)");
    // An empty iChoose tests false. The two calls take their arguments in different orders: the Qt
    // dialog wants the preset before the filter.
    const QString chosen = iChoose ? iChoose(title, filter, edFilename->text())
                                   : QFileDialog::getOpenFileName(this, title, edFilename->text(), filter);
    // Cancel answers an empty string, and the name already in the edit must survive it.
    if (!chosen.isEmpty())
        edFilename->setText(chosen);
}

void TiTunesDatabaseConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDatabaseConfigForm::DoLoad(iObject);
    const TRef<IiTunesDatabase> database = QueryForced<IiTunesDatabase>(iObject);
    edFilename->setText(database->GetFilename());
    edSubstPathFrom->setText(database->GetSubstPathFrom());
    edSubstPathTo->setText(database->GetSubstPathTo());
    edPlaylistPattern->setText(database->GetPlaylistPattern());
    // textChanged stays silent when the loaded pattern equals the edit's present text, such as an
    // empty pattern in a new form, so the sample is refreshed here in any case.
    UpdateSample();
}

void TiTunesDatabaseConfigForm::DoSave(IInterface* iObject)
{
    TBaseDatabaseConfigForm::DoSave(iObject);
    const TRef<IiTunesDatabase> database = QueryForced<IiTunesDatabase>(iObject);
    database->SetFilename(edFilename->text());
    database->SetSubstPathFrom(edSubstPathFrom->text());
    database->SetSubstPathTo(edSubstPathTo->text());
    database->SetPlaylistPattern(edPlaylistPattern->text());
}
