/*
 * Shows a file item's names, maximum age and levels, and can measure those levels again. The four
 * file names are tied to item attributes by the class registration, while the age is carried by
 * hand in DoLoadItem and DoSaveItem. Levels take a third path: Analyze writes them into the item
 * at once, and ShowLevels reads them back from there. The item is queried for IFilePlaylistItem at
 * each use, so the page holds no file reference of its own.
 */
#include "Playout/Forms/ItemEditing/FileEditPlaylistItemPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TFileEditPlaylistItemPageForm, [](TClassInfoBuilder<TFileEditPlaylistItemPageForm>& b) {
    using F = TFileEditPlaylistItemPageForm;
    b.Attribute(ClassIDAttribute(QStringLiteral("File")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Audio File")));
    b.Attribute(ClassPriorityAttribute(1));
    // These four edits are bound by field name to an attribute, and this class never copies their
    // text itself. Renaming a field or an attribute string here breaks that link. edMaxAge is left
    // out because it goes through GetMaxAge and SetMaxAge.
    b.Field("edFilename", &F::edFilename, LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
    b.Field("edBackupFilename", &F::edBackupFilename, LinkToAttribute(QStringLiteral("BackupFilename"), QString(), 0));
    b.Field("edMaxAgeFilename", &F::edMaxAgeFilename, LinkToAttribute(QStringLiteral("MaxAgeFilename"), QString(), 0));
    b.Field("edCacheFilename", &F::edCacheFilename, LinkToAttribute(QStringLiteral("CacheFilename"), QString(), 0));
})

namespace {

// The parent owns the edit. Read-only still lets the user select and copy the text, which a
// disabled edit would not.
QLineEdit* ReadOnlyEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setReadOnly(true);
    return edit;
}

// The unknown marker is compared exactly, which works because it is a stored constant and not a
// computed value. Other levels are rounded to one decimal, so -14.26 shows as "-14.3".
QString LevelText(double iLevel) { return iLevel == cUnknownLevel ? QString() : QString::asprintf("%.1f", iLevel); }

} // namespace

// All widgets are children of the page or of its group boxes, so Qt deletes them and the member
// pointers need no cleanup.
TFileEditPlaylistItemPageForm::TFileEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* fileGroup = new QGroupBox(Translated("Filename/URL"), this);
    auto* fileLayout = new QVBoxLayout(fileGroup);
    edFilename = new QLineEdit(fileGroup);
    fileLayout->addWidget(edFilename);
    layout->addWidget(fileGroup);

    auto* backupGroup = new QGroupBox(Translated("Backup Filename (managed automatically by database)"), this);
    auto* backupLayout = new QVBoxLayout(backupGroup);
    edBackupFilename = ReadOnlyEdit(backupGroup);
    backupLayout->addWidget(edBackupFilename);
    layout->addWidget(backupGroup);

    auto* ageGroup = new QGroupBox(Translated("Maximum Age"), this);
    auto* ageLayout = new QFormLayout(ageGroup);
    edMaxAge = new QLineEdit(ageGroup);
    // The validator limits typing to whole numbers from 0 up. An emptied field is still possible,
    // so DoSaveItem has to pass an empty text through IntOfText.
    edMaxAge->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edMaxAge));
    ageLayout->addRow(Translated("Max. age (minutes):"), edMaxAge);
    auto* explanation = new QLabel(
        Translated("Player will refuse to load/play the file when the specified file is older than the number of "
                   "minutes. Enter an alternative filename to check a different file than the original file of this "
                   "playlist item."),
        ageGroup);
    explanation->setWordWrap(true);
    ageLayout->addRow(explanation);
    edMaxAgeFilename = new QLineEdit(ageGroup);
    ageLayout->addRow(Translated("Alternative Filename:"), edMaxAgeFilename);
    layout->addWidget(ageGroup);

    auto* cacheGroup = new QGroupBox(Translated("Cache Filename (managed automatically by database)"), this);
    auto* cacheLayout = new QVBoxLayout(cacheGroup);
    edCacheFilename = ReadOnlyEdit(cacheGroup);
    cacheLayout->addWidget(edCacheFilename);
    layout->addWidget(cacheGroup);

    auto* levelGroup = new QGroupBox(Translated("Audio Levels"), this);
    auto* levelLayout = new QFormLayout(levelGroup);
    edPeak = ReadOnlyEdit(levelGroup);
    edTruePeak = ReadOnlyEdit(levelGroup);
    edLoudness = ReadOnlyEdit(levelGroup);
    btnAnalyze = new QPushButton(Translated("Analyze"), levelGroup);
    levelLayout->addRow(Translated("Peak:"), edPeak);
    levelLayout->addRow(Translated("True Peak:"), edTruePeak);
    levelLayout->addRow(Translated("R128 Loudness:"), edLoudness);
    levelLayout->addRow(QString(), btnAnalyze);
    layout->addWidget(levelGroup);
    layout->addStretch(1);

    // Analyze reports failures by raising, and an exception must not travel through Qt's signal
    // delivery. The click handler therefore turns it into a message box, whereas a direct caller
    // of Analyze gets the exception.
    connect(btnAnalyze, &QPushButton::clicked, this, [this] {
        try {
            Analyze();
        } catch (const Exception& error) {
            QMessageBox::critical(this, Translated("Analyze"), error.Message());
        }
    });
}

TFileEditPlaylistItemPageForm::~TFileEditPlaylistItemPageForm() = default;

bool TFileEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    // The page applies to an item that offers the file interface, whatever its declared type.
    return Query<IFilePlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

void TFileEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(Item())) {
        const qint32 age = file->GetMaxAge();
        // An age of 0 shows as an empty field, while 90 shows as "90".
        edMaxAge->setText(age == 0 ? QString() : QString::number(age));
    }
    ShowLevels();
}

void TFileEditPlaylistItemPageForm::DoSaveItem()
{
    // The levels are not written here because Analyze has already stored them in the item.
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(Item()))
        file->SetMaxAge(ItemPages::IntOfText(edMaxAge->text()));
}

// The details are ignored and the levels are simply read again. The other edits stay untouched, so
// a change notice cannot overwrite an age being typed.
void TFileEditPlaylistItemPageForm::ItemChange(quint32 /*iDetails*/) { ShowLevels(); }

void TFileEditPlaylistItemPageForm::ShowLevels()
{
    // Without a file item the three fields are emptied, so values of an earlier item do not
    // linger.
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(Item());
    edPeak->setText(file ? LevelText(file->GetLevel(ltPeak)) : QString());
    edTruePeak->setText(file ? LevelText(file->GetLevel(ltTruePeak)) : QString());
    edLoudness->setText(file ? LevelText(file->GetLevel(ltLoudness)) : QString());
}

void TFileEditPlaylistItemPageForm::Analyze()
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(Item());
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!file || !factory)
        return;
    // Created before the button is disabled, so a missing analyser raises while the page is still
    // unchanged.
    const TRef<ILoudnessAnalyzer> analyzer =
        QueryForced<ILoudnessAnalyzer>(factory->CreateObject(ILoudnessAnalyzer::InterfaceID(), 0));
    btnAnalyze->setEnabled(false);
    // The destructor enables the button again on return and on an exception alike, so a failed
    // analysis can be retried.
    struct TEnable
    {
        QPushButton* Button;
        ~TEnable() { Button->setEnabled(true); }
    } enable{btnAnalyze};
    TLoudnessInfo info;
    {
        // The inner block releases the file data and then the progress indicator before the
        // results are stored and shown.
        const TRef<IProgressIndicator> progress = ItemPages::MakePageProgress(this, Instance(), Translated("Analyze"));
        const TRef<IFileData> data = file->CreateFileData(apAnalyze);
        analyzer->AnalyzeFile(data.Get(), info, progress.Get());
    }
    // Reached only when AnalyzeFile returns normally; if it raises, the item keeps its previous
    // levels.
    file->SetLevel(ltPeak, info.Levels[ltPeak]);
    file->SetLevel(ltTruePeak, info.Levels[ltTruePeak]);
    file->SetLevel(ltLoudness, info.Levels[ltLoudness]);
    ShowLevels();
}
