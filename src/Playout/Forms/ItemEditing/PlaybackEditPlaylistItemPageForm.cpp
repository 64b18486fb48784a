/*
 * Edits the timing, options, actions and playback settings of a playlist item. Loading copies the
 * item's values into the controls, and saving writes timing, fade duration, tempo, pitch and
 * options back. Amplification takes another path: typing, stepping and normalizing change the item
 * at once, and a save does not touch it. The action editors receive the lists the item returns,
 * and the save has no step for them. What the item reports about being playable, cueable or a file
 * decides which settings are enabled.
 */
#include "Playout/Forms/ItemEditing/PlaybackEditPlaylistItemPageForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using ItemPages::Translated;

KV_DEFINE_CLASS(TPlaybackEditPlaylistItemPageForm, [](TClassInfoBuilder<TPlaybackEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Playback")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playback")));
    b.Attribute(ClassPriorityAttribute(2));
})

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("PlaybackEditPlaylistItemPage");
const QString cBottomPanelHeight = QStringLiteral("BottomPanelHeight");
// Height of the action pane when there is no configuration or it holds no value yet.
constexpr int cDesignedBottomHeight = 180;

// A line edit with an up and a down arrow beside it.
QWidget* WithArrows(QWidget* iParent, QLineEdit* iEdit, const std::function<void(int)>& iStep)
{
    auto* box = new QWidget(iParent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iEdit, 1);
    for (const int delta : {+1, -1}) {
        auto* arrow = new QToolButton(box);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow down repeats the click, so each repeat is one more step.
        arrow->setAutoRepeat(true);
        arrow->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        // The step function is captured by copy because the connection outlives this call. With
        // box as the context object, the connection ends when the box is destroyed.
        QObject::connect(arrow, &QToolButton::clicked, box, [iStep, delta] { iStep(delta); });
        layout->addWidget(arrow);
    }
    return box;
}

// Always writes a point as the decimal separator, whatever the locale: 0.5 with two digits becomes
// "0.50".
QString Fixed(double iValue, int iDigits) { return QString::number(iValue, 'f', iDigits); }

} // namespace

TPlaybackEditPlaylistItemPageForm::TPlaybackEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fSplitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(fSplitter);
    auto* top = new QWidget(fSplitter);
    auto* topLayout = new QHBoxLayout(top);
    auto* left = new QVBoxLayout;
    topLayout->addLayout(left, 1);

    auto* timingGroup = new QGroupBox(Translated("Timing"), top);
    auto* timingForm = new QFormLayout(timingGroup);
    cbTiming = new QComboBox(timingGroup);
    cbTiming->addItems(TEnum<TTiming>::GetCaptions());
    dtpFixTime = new QTimeEdit(timingGroup);
    dtpFixTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbHourly = new QCheckBox(Translated("hourly"), timingGroup);
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(dtpFixTime, 1);
    fixRow->addWidget(cbHourly);
    edTimeFrame = new QLineEdit(timingGroup);
    edTimeFrame->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edTimeFrame));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(edTimeFrame, 1);
    frameRow->addWidget(new QLabel(Translated("seconds"), timingGroup));
    timingForm->addRow(Translated("Timing:"), cbTiming);
    timingForm->addRow(Translated("Fixed time:"), fixRow);
    timingForm->addRow(Translated("Time frame:"), frameRow);
    left->addWidget(timingGroup);

    gbSettings = new QGroupBox(Translated("Settings"), top);
    auto* settingsForm = new QFormLayout(gbSettings);
    udFadeDuration = new QSpinBox(gbSettings);
    // The box counts milliseconds while the item counts seconds, so load multiplies by 1000 and
    // save divides by it.
    udFadeDuration->setRange(0, 30000);
    udFadeDuration->setSingleStep(100);
    edAmplification = new QLineEdit(gbSettings);
    edTempo = new QLineEdit(gbSettings);
    edPitch = new QLineEdit(gbSettings);
    btnNormalize = new QPushButton(Translated("Normalize"), gbSettings);
    settingsForm->addRow(Translated("Fade duration (ms):"), udFadeDuration);
    settingsForm->addRow(Translated("Amplification (dB):"),
                         WithArrows(gbSettings, edAmplification, [this](int iDelta) { StepAmplification(iDelta); }));
    settingsForm->addRow(Translated("Tempo (%):"), WithArrows(gbSettings, edTempo, [this](int iDelta) { StepTempo(iDelta); }));
    settingsForm->addRow(Translated("Pitch (%):"), WithArrows(gbSettings, edPitch, [this](int iDelta) { StepPitch(iDelta); }));
    settingsForm->addRow(QString(), btnNormalize);
    left->addWidget(gbSettings);
    left->addStretch(1);

    auto* optionsGroup = new QGroupBox(Translated("Options"), top);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    lbOptions = new QListWidget(optionsGroup);
    const QStringList captions = TEnum<TPlaylistItemOption>::GetCaptions();
    for (int option = 0; option < captions.size(); ++option) {
        // The hourly option has its own check box in the timing group, so it gets no row here.
        if (option == pioHourlyFixTime)
            continue;
        auto* row = new QListWidgetItem(captions.at(option), lbOptions);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
        // After the skipped option, row numbers and option numbers differ: if option 3 were
        // skipped, row 3 would hold option 4. Load and save therefore have to translate rows
        // through this list.
        fOptionOfRow.append(option);
    }
    optionsLayout->addWidget(lbOptions);
    topLayout->addWidget(optionsGroup, 1);

    pnlBottom = new QWidget(fSplitter);
    auto* bottomLayout = new QHBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    const auto actionGroup = [&](const char* iCaption) {
        auto* group = new QGroupBox(Translated(iCaption), pnlBottom);
        auto* groupLayout = new QVBoxLayout(group);
        auto* editor = new TEditActionListForm(group, Instance());
        // Plain widget flags make the editor a child inside the group box rather than a window of
        // its own.
        editor->setWindowFlags(Qt::Widget);
        groupLayout->addWidget(editor);
        bottomLayout->addWidget(group);
        return editor;
    };
    fStartActions = actionGroup("Actions on Start");
    fStopActions = actionGroup("Actions on Stop");

    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const int bottom = config ? config->ReadInteger(cPreferences, cSection, cBottomPanelHeight, cDesignedBottomHeight)
                              : cDesignedBottomHeight;
    // The stored height is limited to 0 to 4000, so a stored -20 becomes 0. The splitter treats
    // the two sizes as proportions of the space it really has.
    fSplitter->setSizes({400, qBound(0, bottom, 4000)});

    // The analyzer is optional: without an instance, a factory or a registered analyzer the
    // reference stays null, and DoLoadItem keeps the Normalize button disabled.
    if (IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr)
        fLoudnessAnalyzer = Query<ILoudnessAnalyzer>(factory->TryCreateObject(ILoudnessAnalyzer::InterfaceID(), 0));

    connect(cbTiming, &QComboBox::currentIndexChanged, this, [this] { UpdateTimingControls(); });
    connect(edAmplification, &QLineEdit::editingFinished, this,
            &TPlaybackEditPlaylistItemPageForm::AmplificationEditingFinished);
    connect(edTempo, &QLineEdit::editingFinished, this, &TPlaybackEditPlaylistItemPageForm::TempoEditingFinished);
    connect(edPitch, &QLineEdit::editingFinished, this, &TPlaybackEditPlaylistItemPageForm::PitchEditingFinished);
    // Normalize can throw, and an exception must not leave a Qt slot, so it ends here as a message
    // box.
    connect(btnNormalize, &QPushButton::clicked, this, [this] {
        try {
            Normalize();
        } catch (const Exception& error) {
            QMessageBox::critical(this, Translated("Normalize"), error.Message());
        }
    });
    // The combo box was filled before its signal was connected, so the first enabled states have
    // to be set by hand.
    UpdateTimingControls();
}

TPlaybackEditPlaylistItemPageForm::~TPlaybackEditPlaylistItemPageForm()
{
    // The destructor body runs before Qt deletes the child widgets, so the splitter can still be
    // read. Index 1 is pnlBottom, the second widget added to it.
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteInteger(cPreferences, cSection, cBottomPanelHeight, fSplitter->sizes().value(1));
}

bool TPlaybackEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    // Any item will do, because DoLoadItem disables the settings an item has no use for.
    return iItemInfo.Item != nullptr;
}

void TPlaybackEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    IPlaylistItem* item = Item();
    if (!item)
        return;
    // The captions were added in enum order, so the combo index doubles as the TTiming value, here
    // and in the save.
    cbTiming->setCurrentIndex(static_cast<int>(item->GetTiming()));
    dtpFixTime->setTime(item->GetFixTime().TimePart().ToQTime());
    const TPlaylistItemOptions options = item->GetOptions();
    cbHourly->setChecked(options.Contains(pioHourlyFixTime));
    const qint32 frame = item->GetFixTimeFrame();
    // A time frame of 0 or less is shown as an empty field.
    edTimeFrame->setText(frame < 1 ? QString() : QString::number(frame));
    for (int row = 0; row < lbOptions->count(); ++row)
        lbOptions->item(row)->setCheckState(
            options.Contains(static_cast<TPlaylistItemOption>(fOptionOfRow.at(row))) ? Qt::Checked : Qt::Unchecked);
    fStartActions->SetActionList(item->GetStartActions().Get());
    fStopActions->SetActionList(item->GetStopActions().Get());

    const bool playable = item->IsPlayable();
    gbSettings->setEnabled(playable);
    if (playable) {
        // Rounding instead of cutting keeps a product that falls just short, such as 289.9999, at
        // 290.
        udFadeDuration->setValue(static_cast<int>(std::lround(item->GetFadeDuration() * 1000)));
        ShowAmplification();
    }
    // Tempo and pitch need an item that is both playable and cueable; for others the fields are
    // emptied so that no values of an earlier item remain.
    const bool cueable = playable && item->IsCueable();
    edTempo->setEnabled(cueable);
    edPitch->setEnabled(cueable);
    if (cueable)
        ShowTempoPitch();
    else {
        edTempo->clear();
        edPitch->clear();
    }
    // The button sits inside gbSettings, so a file that is not playable keeps it disabled as well.
    btnNormalize->setEnabled(item->IsFile() && fLoudnessAnalyzer);
    UpdateTimingControls();
}

void TPlaybackEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    IPlaylistItem* item = Item();
    if (!item)
        return;
    // The index is -1 when nothing is selected; qMax turns that into the first timing value.
    item->SetTiming(static_cast<TTiming>(qMax(0, cbTiming->currentIndex())));
    // Only a time of day is written, counted from midnight: 01:30:00 is 5400000 ms and is passed
    // on as 5400 s.
    item->SetFixTime(SecondsToDateTime(QTime(0, 0).msecsTo(dtpFixTime->time()) / 1000.0));
    item->SetFixTimeFrame(ItemPages::IntOfText(edTimeFrame->text()));
    // The same tests as in DoLoadItem, so values from disabled fields are not written to the item.
    if (item->IsPlayable()) {
        item->SetFadeDuration(udFadeDuration->value() / 1000.0);
        if (item->IsCueable()) {
            // Text that is no number falls back to the item's present value, which leaves the
            // setting unchanged.
            item->SetTempo(StrToFloatAnySepDef(edTempo->text(), item->GetTempo()));
            item->SetPitch(StrToFloatAnySepDef(edPitch->text(), item->GetPitch()));
        }
    }
    // The set is rebuilt from empty, so an option survives a save only if a list row or the hourly
    // box stands for it.
    TPlaylistItemOptions options;
    for (int row = 0; row < lbOptions->count(); ++row)
        if (lbOptions->item(row)->checkState() == Qt::Checked)
            options.Include(static_cast<TPlaylistItemOption>(fOptionOfRow.at(row)));
    if (cbHourly->isChecked())
        options.Include(pioHourlyFixTime);
    item->SetOptions(options);
}

void TPlaybackEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // The editors give up the lists, so they do not go on editing an item that the page has
    // released.
    fStartActions->SetActionList(nullptr);
    fStopActions->SetActionList(nullptr);
}

void TPlaybackEditPlaylistItemPageForm::ItemChange(quint32 /*iDetails*/)
{
    IPlaylistItem* item = Item();
    if (!item || !item->IsPlayable())
        return;
    // Only the amplification is read again, whatever the change was, so entries in the other
    // controls that are not saved yet stay as they are.
    ShowAmplification();
}

void TPlaybackEditPlaylistItemPageForm::UpdateTimingControls()
{
    const int timing = cbTiming->currentIndex();
    // Hard and soft timing both use the fixed time; the time frame belongs to soft timing alone.
    const bool fixed = timing == timHard || timing == timSoft;
    dtpFixTime->setEnabled(fixed);
    cbHourly->setEnabled(fixed);
    edTimeFrame->setEnabled(timing == timSoft);
}

void TPlaybackEditPlaylistItemPageForm::ShowAmplification()
{
    if (IPlaylistItem* item = Item())
        edAmplification->setText(Fixed(item->GetAmplification(), 2));
}

void TPlaybackEditPlaylistItemPageForm::ShowTempoPitch()
{
    if (IPlaylistItem* item = Item()) {
        edTempo->setText(Fixed(item->GetTempo(), 1));
        edPitch->setText(Fixed(item->GetPitch(), 1));
    }
}

void TPlaybackEditPlaylistItemPageForm::AmplificationEditingFinished()
{
    if (IPlaylistItem* item = Item(); item && item->IsPlayable()) {
        // Unreadable text counts as 0 dB here, whereas tempo and pitch keep their old value.
        // Showing the value again tidies the entry, so "-3" becomes "-3.00".
        item->SetAmplification(StrToFloatAnySepDef(edAmplification->text(), 0.0));
        ShowAmplification();
    }
}

void TPlaybackEditPlaylistItemPageForm::StepAmplification(int iDelta)
{
    IPlaylistItem* item = Item();
    if (!item || !item->IsPlayable())
        return;
    // The up-down of -32767 to 32767 wraps at its ends.
    double value = std::round(item->GetAmplification() + iDelta);
    // Rounding has already dropped any fraction: 2.4 stepped up gives 3.4 and is stored as 3. At
    // 32767 a step up gives 32768 and lands on -32767.
    if (value > 32767)
        value = -32767;
    else if (value < -32767)
        value = 32767;
    item->SetAmplification(value);
    ShowAmplification();
}

void TPlaybackEditPlaylistItemPageForm::TempoEditingFinished()
{
    // The value goes to the item at once, and the text stays as it was typed.
    if (IPlaylistItem* item = Item(); item && item->IsCueable())
        item->SetTempo(StrToFloatAnySepDef(edTempo->text(), item->GetTempo()));
}

void TPlaybackEditPlaylistItemPageForm::PitchEditingFinished()
{
    if (IPlaylistItem* item = Item(); item && item->IsCueable())
        item->SetPitch(StrToFloatAnySepDef(edPitch->text(), item->GetPitch()));
}

void TPlaybackEditPlaylistItemPageForm::StepTempo(int iDelta)
{
    IPlaylistItem* item = Item();
    if (!item || !item->IsCueable())
        return;
    // The step starts from the text, so a typed value that has not reached the item yet still
    // counts. One step matches the single decimal shown: "2.0" stepped up gives 2.1.
    const double value = StrToFloatAnySepDef(edTempo->text(), item->GetTempo()) + iDelta * 0.1;
    item->SetTempo(value);
    edTempo->setText(Fixed(value, 1));
}

void TPlaybackEditPlaylistItemPageForm::StepPitch(int iDelta)
{
    IPlaylistItem* item = Item();
    if (!item || !item->IsCueable())
        return;
    // Works from the text like StepTempo: "-0.5" stepped down gives -0.6.
    const double value = StrToFloatAnySepDef(edPitch->text(), item->GetPitch()) + iDelta * 0.1;
    item->SetPitch(value);
    edPitch->setText(Fixed(value, 1));
}

void TPlaybackEditPlaylistItemPageForm::Normalize()
{
    IPlaylistItem* item = Item();
    if (!item || !item->IsFile())
        return;
    // Held in a local reference, so the page's hold on the indicator ends on return and also when
    // the next call throws.
    const TRef<IProgressIndicator> progress = ItemPages::MakePageProgress(this, Instance(), Translated("Normalize"));
    NormalizeFileItem(Instance(), item, progress.Get());
    // Reached only when the normalizing succeeded; after an exception the field keeps its text and
    // the button's handler shows the message.
    ShowAmplification();
}
