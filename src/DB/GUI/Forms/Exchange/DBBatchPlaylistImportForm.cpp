/*
 * Turns the loaded playlists into a row of hour playlists and saves them to the database.
 * SplitIntoHourPlaylists does the work without any widgets: it walks the items once and asks an
 * hour builder, which shares the output list with it, for either a new hour or the one being
 * filled. The dialog feeds it from its controls in Generate and keeps the result for the second
 * page. Save writes that kept result, so changes to the period and split controls after the last
 * Generate do not reach the saved hours. OK is enabled only while the last run gave at least one
 * hour.
 */
#include "DB/GUI/Forms/Exchange/DBBatchPlaylistImportForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/TextPlaylistTreeView.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

KV_DEFINE_CLASS(TDBBatchPlaylistImportForm, [](TClassInfoBuilder<TDBBatchPlaylistImportForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("PlaylistImport");
// Used for the edit field and for the stored text alike. With another format here, durations
// already stored may no longer parse, and ReadSettings then falls back to one hour.
const QString cTimeFormat = QStringLiteral("HH:mm:ss");
const QTime cDefaultDuration(1, 0, 0);

// The modes this import offers, in the order of the split combo.
const TPlaylistSplitMode cOfferedModes[] = {smAutomatic, smNone, smFixedTime, smDuration, smTitle, smExactTitle};

TRef<IInterface> GridContext(const QString& iSection)
{
    const TRef<IStrings> strings = MakeRef<TStringsAdapter>();
    strings->SetValue(QStringLiteral("ColumnConfigSection"), iSection);
    return strings;
}

TTextPlaylistTreeView* ReadOnlyGrid(QWidget* iParent, IInstanceData* iInstance, const QString& iSection)
{
    TRef<IInterface> context = GridContext(iSection);
    auto* grid = new TTextPlaylistTreeView(iParent, iInstance, context.Get());
    grid->SetPlaylistOptions({poUnderruns, poExpandContainers, poItemColorsBackground, poShowTotalDuration});
    return grid;
}

// A combo with previous and next buttons that follow its position.
QHBoxLayout* Stepper(QWidget* iParent, QComboBox*& oCombo, QToolButton*& oPrevious, QToolButton*& oNext)
{
    // Only the clicks are wired here. The arrows' enabled state comes from UpdateStepper, which
    // ShowInput and ShowOutput call after each move.
    auto* row = new QHBoxLayout;
    oCombo = new QComboBox(iParent);
    oPrevious = new QToolButton(iParent);
    oPrevious->setText(QStringLiteral("<"));
    oNext = new QToolButton(iParent);
    oNext->setText(QStringLiteral(">"));
    row->addWidget(oCombo, 1);
    row->addWidget(oPrevious);
    row->addWidget(oNext);
    QComboBox* combo = oCombo;
    QObject::connect(oPrevious, &QToolButton::clicked, combo, [combo] {
        if (combo->currentIndex() > 0)
            combo->setCurrentIndex(combo->currentIndex() - 1);
    });
    QObject::connect(oNext, &QToolButton::clicked, combo, [combo] {
        if (combo->currentIndex() + 1 < combo->count())
            combo->setCurrentIndex(combo->currentIndex() + 1);
    });
    return row;
}

void UpdateStepper(const QComboBox* iCombo, QToolButton* iPrevious, QToolButton* iNext)
{
    // An empty combo has index -1 and disables both arrows. With three entries, index 0 enables
    // only next, 1 both, 2 only previous.
    iPrevious->setEnabled(iCombo->currentIndex() > 0);
    iNext->setEnabled(iCombo->currentIndex() >= 0 && iCombo->currentIndex() + 1 < iCombo->count());
}

TRef<IPlaylistItem> CloneItem(const IPlaylistItem& iItem)
{
    return QueryForced<IPlaylistItem>(iItem.Clone());
}

TRef<ISerializable> CloneMetadata(const IPlaylist& iPlaylist, int iIndex)
{
    const TRef<IPlaylistItemMetadata> metadata = iPlaylist.GetMetadata(iIndex);
    return metadata ? metadata->Clone() : TRef<ISerializable>();
}

// Whole seconds of a time of day.
qint64 SecondsOfDay(TDateTime iTime)
{
    // A slot such as 10:00 is the fraction 10/24, which binary floating point cannot hold exactly.
    // Rounding gives 36000 where truncating could give 35999 and so hour 9. The modulo turns a
    // fraction that rounds up to 86400 into 0.
    const double fraction = iTime.Value() - std::floor(iTime.Value());
    return std::llround(fraction * 86400.0) % 86400;
}

// Hours are counted from the first day's midnight, so a slot never picks
// up the rounding of repeated additions.
class THourBuilder
{
public:
    // fHour is the next hour to open, not the one being filled, and it runs past 23 instead of
    // wrapping. The division drops any minutes of iFirstSlot.
    THourBuilder(IInstanceData* iInstance, TDateTime iFirstSlot, TOutputPlaylistInfos& oOutputs)
        : fFactory(*iInstance->GetFactory())
        , fDay(iFirstSlot.DatePart())
        , fHour(static_cast<int>(SecondsOfDay(iFirstSlot) / 3600))
        , fOutputs(oOutputs)
    {
    }

    IPlaylist& Open()
    {
        const TDateTime slot = Slot(fHour);
        TRef<IPlaylist> playlist = fFactory.CreatePlaylist();
        playlist->SetBaseTime(slot);
        fOutputs.append({slot, playlist});
        ++fHour;
        return *playlist;
    }
    // Until something has been opened there is no current hour, so items ahead of the first split
    // point open the first slot this way.
    IPlaylist& Current() { return fOutputs.isEmpty() ? Open() : *fOutputs.last().Playlist; }
    // Moves forward only, to the next unopened hour with this hour of day, so slots stay in
    // ascending order and none is used twice. With 10:00 just opened fHour is 11: an item for
    // 13:00 moves it to 13, while one for 09:00 moves it to 33, the next day's 09:00. iHour must
    // be 0 to 23, or the loop finds no match.
    void AdvanceToHourOfDay(int iHour)
    {
        while (fHour % 24 != iHour)
            ++fHour;
    }
    TDateTime Slot(int iHour) const { return fDay + iHour / 24.0; }

private:
    IFactory& fFactory;
    const TDateTime fDay;
    int fHour;
    TOutputPlaylistInfos& fOutputs;
};

// The contains form ignores case, the exact form does not. Every title contains an empty text, so
// smTitle without a text would open an hour for each item; Generate refuses that before it gets
// here.
bool OpensHourByTitle(TPlaylistSplitMode iMode, const QString& iTitle, const QString& iText)
{
    if (iMode == smTitle)
        return iTitle.toLower().contains(iText.toLower());
    return iTitle == iText;
}

} // namespace

TOutputPlaylistInfos SplitIntoHourPlaylists(IInstanceData* iInstance, const QList<TRef<IPlaylist>>& iPlaylists,
                                            TDateTime iFirstSlot, const TBatchPlaylistSplit& iSplit)
{
    TOutputPlaylistInfos outputs;
    THourBuilder hours(iInstance, iFirstSlot, outputs);
    for (const TRef<IPlaylist>& input : iPlaylists) {
        // Each input gets its own hour here, even an input without items, which leaves an empty
        // playlist in its slot. The other modes run across input borders: the last hour of one
        // input goes on being filled by the next.
        if (iSplit.Mode == smNone) {
            IPlaylist& output = hours.Open();
            for (int index = 0; index < input->GetCount(); ++index)
                output.AddWithMetadata(CloneItem(*input->GetItem(index)).Get(), CloneMetadata(*input, index).Get());
            continue;
        }
        for (int index = 0; index < input->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = CloneItem(*input->GetItem(index));
            const TRef<ISerializable> metadata = CloneMetadata(*input, index);
            IPlaylist* target = nullptr;
            switch (iSplit.Mode) {
            case smDuration:
                // The duration is tested before the item is added, so items are never cut and an
                // hour may run over. With a limit of 3600 s and items counting 1500 s each, the
                // third item still goes in at 3000 s; the fourth finds 4500 s and opens the next
                // hour.
                if (outputs.isEmpty() || outputs.last().Playlist->GetEffectiveDuration() >= iSplit.Duration)
                    target = &hours.Open();
                else
                    target = &hours.Current();
                break;
            case smFixedTime: {
                // Only a hard or soft start on a full hour splits. 13:00:00 is 46800 s, divisible
                // by 3600, and gives hour 13; 13:30:00 is 48600 s, leaves 1800 and stays in the
                // current hour with its timing.
                const bool fixed = item->GetTiming() == timHard || item->GetTiming() == timSoft;
                const qint64 seconds = SecondsOfDay(item->GetFixTime());
                if (fixed && seconds % 3600 == 0) {
                    // Hours passed over here get no playlist, so Save writes nothing for them.
                    hours.AdvanceToHourOfDay(static_cast<int>(seconds / 3600));
                    target = &hours.Open();
                    // The slot now expresses the start time, so the item goes back to normal
                    // timing. Otherwise it would keep a fixed time of its own inside the hour.
                    item->SetTiming(timNormal);
                    item->SetFixTime(TDateTime(0.0));
                } else {
                    target = &hours.Current();
                }
                break;
            }
            case smTitle:
            case smExactTitle:
                // The first item opens the first slot, matching or not; from then on each matching
                // item begins an hour and is its first item.
                if (outputs.isEmpty() || OpensHourByTitle(iSplit.Mode, item->GetTitle(), iSplit.Text))
                    target = &hours.Open();
                else
                    target = &hours.Current();
                break;
            default:
                // Automatic splitting belongs to formats that know their hours.
                return {};
            }
            target->AddWithMetadata(item.Get(), metadata.Get());
        }
    }
    return outputs;
}

TDBBatchPlaylistImportForm::TDBBatchPlaylistImportForm(QWidget* iOwner, int iSubPlaylist, TDateTime iFirstSlot,
                                                       const QList<TRef<IPlaylist>>& iPlaylists,
                                                       const QString& iStation, IDBAccess* iDBAccess,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fStation(iStation)
    , fPlaylists(iPlaylists)
    , fFirstSlot(iFirstSlot)
    , fSubPlaylist(iSubPlaylist)
{
    if (fPlaylists.isEmpty())
        throw EMessage(Tr("No playlists."));
    setWindowTitle(Tr("Playlist Import"));
    setModal(true);
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages, 1);

    auto* input = new QWidget(fPages);
    auto* inputLayout = new QVBoxLayout(input);
    fInputLabel = new QLabel(Tr("%1 playlists have been loaded").arg(fPlaylists.size()), input);
    inputLayout->addWidget(fInputLabel);
    inputLayout->addLayout(Stepper(input, fInputCombo, fInputPrevious, fInputNext));
    for (int index = 0; index < fPlaylists.size(); ++index)
        fInputCombo->addItem(Tr("Playlist %1").arg(index + 1));
    fInputTreeView = ReadOnlyGrid(input, iInstance, QStringLiteral("DBBatchImportInput"));
    inputLayout->addWidget(fInputTreeView, 1);
    fPages->addTab(input, Tr("Input"));

    auto* output = new QWidget(fPages);
    auto* outputLayout = new QVBoxLayout(output);
    auto* period = new QGroupBox(Tr("Period"), output);
    auto* periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(new QLabel(Tr("First day and hour:"), period));
    fFirstDay = new QDateEdit(fFirstSlot.ToQDate(), period);
    fFirstDay->setCalendarPopup(true);
    periodLayout->addWidget(fFirstDay);
    fFirstHour = new QComboBox(period);
    for (int hour = 0; hour < 24; ++hour)
        fFirstHour->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    fFirstHour->setCurrentIndex(static_cast<int>(SecondsOfDay(fFirstSlot) / 3600));
    periodLayout->addWidget(fFirstHour);
    periodLayout->addStretch(1);
    outputLayout->addWidget(period);

    auto* splitting = new QGroupBox(Tr("Splitting"), output);
    auto* splitLayout = new QHBoxLayout(splitting);
    splitLayout->addWidget(new QLabel(Tr("Split input playlist by:"), splitting));
    fSplitCombo = new QComboBox(splitting);
    for (const TPlaylistSplitMode mode : cOfferedModes)
        fSplitCombo->addItem(TEnum<TPlaylistSplitMode>::ToCaption(mode), int(mode));
    splitLayout->addWidget(fSplitCombo);
    fSplitDuration = new QTimeEdit(cDefaultDuration, splitting);
    fSplitDuration->setDisplayFormat(cTimeFormat);
    splitLayout->addWidget(fSplitDuration);
    fSplitText = new QLineEdit(splitting);
    splitLayout->addWidget(fSplitText, 1);
    outputLayout->addWidget(splitting);

    auto* generateRow = new QHBoxLayout;
    fGenerate = new QPushButton(Tr("Apply/Generate"), output);
    generateRow->addWidget(fGenerate);
    fOutputLabel = new QLabel(output);
    generateRow->addWidget(fOutputLabel, 1);
    outputLayout->addLayout(generateRow);
    outputLayout->addLayout(Stepper(output, fOutputCombo, fOutputPrevious, fOutputNext));
    fOutputTreeView = ReadOnlyGrid(output, iInstance, QStringLiteral("DBBatchImportOutput"));
    outputLayout->addWidget(fOutputTreeView, 1);

    fSubPlaylistGroup = SubPlaylistChoiceGroup(output, Tr("Load into subplaylist"), iDBAccess->GetSubPlaylists(),
                                               fSubPlaylist, fSubPlaylistCombo);
    outputLayout->addWidget(fSubPlaylistGroup);
    fPages->addTab(output, Tr("Output"));

    // Save can throw, and Qt does not support exceptions leaving a slot. Since Save accepts only
    // at its end, a failure shows its message and leaves the dialog open.
    fOK = AddOKCancelButtons(this, layout, [this] {
        try {
            Save();
        } catch (const Exception& e) {
            Show(e.Message());
        }
    });
    fOK->setEnabled(false);

    // Connected only after both pages are built: filling the input combo already moved its index
    // from -1 to 0, and ShowInput needs the grid that is created after it.
    connect(fInputCombo, &QComboBox::currentIndexChanged, this, [this](int iIndex) { ShowInput(iIndex); });
    connect(fOutputCombo, &QComboBox::currentIndexChanged, this, [this](int iIndex) { ShowOutput(iIndex); });
    connect(fSplitCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateSplitControls(); });
    connect(fGenerate, &QPushButton::clicked, this, [this] { Generate(); });

    ReadSettings();
    fInputCombo->setCurrentIndex(0);
    // The input combo has stood at 0 since it was filled, so setCurrentIndex(0) signals nothing
    // and the first playlist has to be shown by hand. The same holds for the split controls when
    // the stored mode is the entry already selected.
    ShowInput(0);
    ShowOutput(-1);
    UpdateSplitControls();
}

TDBBatchPlaylistImportForm::~TDBBatchPlaylistImportForm()
{
    // The child grids are destroyed by the base class, after this form's playlist lists are gone,
    // so they let go of the playlists here.
    fInputTreeView->SetPlaylist(nullptr);
    fOutputTreeView->SetPlaylist(nullptr);
}

TPlaylistSplitMode TDBBatchPlaylistImportForm::SplitMode() const
{
    return static_cast<TPlaylistSplitMode>(fSplitCombo->currentData().toInt());
}

void TDBBatchPlaylistImportForm::SetSplitMode(TPlaylistSplitMode iMode)
{
    const int index = fSplitCombo->findData(int(iMode));
    if (index >= 0)
        fSplitCombo->setCurrentIndex(index);
}

void TDBBatchPlaylistImportForm::Generate()
{
    const TPlaylistSplitMode mode = SplitMode();
    if ((mode == smTitle || mode == smExactTitle) && fSplitText->text().isEmpty()) {
        Show(Tr("Please enter some text to be used for splitting."));
        fSplitText->setFocus();
        return;
    }
    // The old view is emptied before fOutputPlaylists is replaced, so that the grid does not show
    // an hour the list no longer holds.
    fOutputCombo->clear();
    fOutputTreeView->SetPlaylist(nullptr);
    const TDateTime firstSlot = TDateTime::FromDate(fFirstDay->date()) + fFirstHour->currentIndex() / 24.0;
    TBatchPlaylistSplit split;
    split.Mode = mode;
    // Milliseconds become the seconds the split rule expects: 01:30:00 is 5400000 ms and gives
    // 5400.0.
    split.Duration = fSplitDuration->time().msecsSinceStartOfDay() / 1000.0;
    split.Text = fSplitText->text();
    fOutputPlaylists = SplitIntoHourPlaylists(Instance(), fPlaylists, firstSlot, split);

    const QLocale locale;
    for (const TOutputPlaylistInfo& info : fOutputPlaylists) {
        const QDateTime slot = info.Slot.ToQDateTime();
        fOutputCombo->addItem(locale.toString(slot.date(), QLocale::LongFormat) + u' ' +
                              locale.toString(slot.time(), QLocale::ShortFormat));
    }
    if (!fOutputPlaylists.isEmpty())
        fOutputCombo->setCurrentIndex(0);
    // The first addItem already selected entry 0 and ran ShowOutput while the combo held one
    // entry, which left the next arrow disabled. Calling it again sets the arrows by the full
    // count; with no hours the index is -1 and the grid stays empty.
    ShowOutput(fOutputCombo->currentIndex());
    fOutputLabel->setText(Tr("%1 playlists have been generated").arg(fOutputPlaylists.size()));
    fOK->setEnabled(!fOutputPlaylists.isEmpty());
}

void TDBBatchPlaylistImportForm::Save()
{
    // Settings are stored first, so they are kept even if saving an hour fails.
    WriteSettings();
    // With nothing selected the index is -1, which becomes subplaylist 0.
    const int subPlaylist = std::max(0, fSubPlaylistCombo->currentIndex());
    if (!fOutputPlaylists.isEmpty()) {
        const TRef<IProgressIndicator> progress = MakeRef<TProgressFormIndicator>(
            this, false, acAlways, Tr("Saving playlists"), Context(), Instance());
        const TRef<ISimpleProgressIndicatorAccess> access =
            progress->StartSimpleProgress(fOutputPlaylists.size(), rmNumber);
        // A failing hour ends the run; the hours before it stay saved.
        for (const TOutputPlaylistInfo& info : fOutputPlaylists) {
            DBAccess()->SavePlaylist(fStation, info.Slot, subPlaylist, info.Playlist.Get());
            access->StepIt();
        }
    }
    accept();
}

void TDBBatchPlaylistImportForm::ShowInput(int iIndex)
{
    fInputTreeView->SetPlaylist(iIndex >= 0 && iIndex < fPlaylists.size() ? fPlaylists.at(iIndex).Get() : nullptr);
    UpdateStepper(fInputCombo, fInputPrevious, fInputNext);
}

void TDBBatchPlaylistImportForm::ShowOutput(int iIndex)
{
    fOutputTreeView->SetPlaylist(iIndex >= 0 && iIndex < fOutputPlaylists.size()
                                     ? fOutputPlaylists.at(iIndex).Playlist.Get()
                                     : nullptr);
    UpdateStepper(fOutputCombo, fOutputPrevious, fOutputNext);
}

void TDBBatchPlaylistImportForm::UpdateSplitControls()
{
    const TPlaylistSplitMode mode = SplitMode();
    fSplitDuration->setVisible(mode == smDuration);
    fSplitText->setVisible(mode == smTitle || mode == smExactTitle);
}

void TDBBatchPlaylistImportForm::ReadSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    TPlaylistSplitMode mode = smNone;
    // A key that names no mode falls back to one hour per input. A known mode that the combo does
    // not offer is ignored by SetSplitMode, which leaves the entry selected so far.
    if (!TEnum<TPlaylistSplitMode>::TryFromKey(
            config->ReadString(cPreferences, cSection, QStringLiteral("Split"), QStringLiteral("None")), mode))
        mode = smNone;
    SetSplitMode(mode);
    fSplitText->setText(config->ReadString(cPreferences, cSection, QStringLiteral("SplitText"), QString()));
    const QString durationText = config->ReadString(cPreferences, cSection, QStringLiteral("SplitDuration"),
                                                    cDefaultDuration.toString(cTimeFormat));
    const QTime duration = QTime::fromString(durationText, cTimeFormat);
    fSplitDuration->setTime(duration.isValid() ? duration : cDefaultDuration);
}

void TDBBatchPlaylistImportForm::WriteSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteString(cPreferences, cSection, QStringLiteral("Split"), TEnum<TPlaylistSplitMode>::ToKey(SplitMode()));
    config->WriteString(cPreferences, cSection, QStringLiteral("SplitDuration"),
                        fSplitDuration->time().toString(cTimeFormat));
    config->WriteString(cPreferences, cSection, QStringLiteral("SplitText"), fSplitText->text());
}

void TDBBatchPlaylistImportForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}
