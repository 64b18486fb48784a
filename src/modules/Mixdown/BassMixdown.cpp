/*
 * Builds and runs the dialog that renders a playlist into an output file. The widgets edit
 * fMixdownOptions: LoadSettings() fills it from the configuration, the signal handlers keep it
 * current, Start() hands it to RenderMixdown() and the destructor stores it through
 * SaveSettings(). Row numbers carry meaning in both check lists, where a row is a region number or
 * the bit number of an item type. The enabled state of btnCancel doubles as the busy flag that
 * keeps the dialog open during a rendering.
 */
#include "modules/Mixdown/BassMixdown.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ValueFormats.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/Mixdown/Mixdown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// LoadSettings() and SaveSettings() share these names; a changed one leaves the settings stored so
// far unread.
const QString cCategory = QStringLiteral("preferences");
const QString cSection = QStringLiteral("Mixdown");
const QString cChainPrefix = QStringLiteral("MixdownDSPPlugin");

// Row i shows line i, and callers rely on that to turn rows back into numbers. Each row is
// inserted by its constructor and owned by the list.
QListWidget* NewCheckList(const QStringList& iLines, QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    for (const QString& line : iLines) {
        auto* row = new QListWidgetItem(line, list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    return list;
}

// "Select all", "Select none", "Reset selection" (back to what the list
// showed when the menu opened).
void AddCheckListMenu(QListWidget* iList)
{
    iList->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(iList, &QListWidget::customContextMenuRequested, iList, [iList](const QPoint& iPos) {
        // Holds one state per row, by row number; the menu is modal, so the rows still fit when it
        // returns.
        QList<Qt::CheckState> before;
        for (int i = 0; i < iList->count(); ++i)
            before.append(iList->item(i)->checkState());
        QMenu menu(iList);
        QAction* all = menu.addAction(Tr("Select all"));
        QAction* none = menu.addAction(Tr("Select none"));
        QAction* reset = menu.addAction(Tr("Reset selection"));
        // The position comes in coordinates of the viewport, not of the list with its frame. A
        // menu closed without a choice returns null, which equals none of the three actions, so
        // the rows stay as they are.
        QAction* chosen = menu.exec(iList->viewport()->mapToGlobal(iPos));
        for (int i = 0; i < iList->count(); ++i) {
            if (chosen == all)
                iList->item(i)->setCheckState(Qt::Checked);
            else if (chosen == none)
                iList->item(i)->setCheckState(Qt::Unchecked);
            else if (chosen == reset)
                iList->item(i)->setCheckState(before.at(i));
        }
    });
}

} // namespace

KV_DEFINE_CLASS(TBassMixdownForm, [](TClassInfoBuilder<TBassMixdownForm>&) {})

TBassMixdownForm::TBassMixdownForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                   IPlaylist* iPlaylist)
    : TBaseInstanceForm(iOwner, iContext, iInstance), fPlaylist(iPlaylist)
{
    setWindowTitle(Tr("Mixdown"));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages, 1);

    auto* output = new QWidget(fPages);
    auto* grid = new QGridLayout(output);
    grid->addWidget(new QLabel(Tr("Format:"), output), 0, 0);
    lblFormat = new QLabel(output);
    grid->addWidget(lblFormat, 0, 1);
    auto* change = new QPushButton(Tr("Change..."), output);
    grid->addWidget(change, 0, 2);
    grid->addWidget(new QLabel(Tr("Filename:"), output), 1, 0);
    edFilename = new QLineEdit(output);
    grid->addWidget(edFilename, 1, 1);
    auto* select = new QPushButton(Tr("Select..."), output);
    grid->addWidget(select, 1, 2);
    grid->addWidget(new QLabel(Tr("Sample rate:"), output), 2, 0);
    edSampleRate = new QLineEdit(output);
    // Lets through up to six digits and also an empty field; what an empty field or 0 means is
    // decided in the textChanged handler below. The edit owns the validator.
    edSampleRate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edSampleRate));
    grid->addWidget(edSampleRate, 2, 1);
    grid->setRowStretch(3, 1);
    fPages->addTab(output, Tr("Output File"));

    auto* regions = new QWidget(fPages);
    auto* regionsLayout = new QVBoxLayout(regions);
    // "Common" takes row 0 and regions 1 to 255 follow, so the row number is the region number. A
    // sorted or filtered list would break LoadSettings() and RegionsChanged().
    QStringList regionLines{Tr("Common")};
    const TAllRegionConfigArray regionConfig = iInstance->GetAllRegionConfig();
    // Regions without a name are listed too, as "Region 7" for example, so that no row number is
    // skipped.
    for (int region = 1; region < 256; ++region)
        regionLines.append(regionConfig[size_t(region)].Name.isEmpty() ? Tr("Region %1").arg(region)
                                                                       : regionConfig[size_t(region)].Name);
    clbRegions = NewCheckList(regionLines, regions);
    AddCheckListMenu(clbRegions);
    regionsLayout->addWidget(clbRegions);
    fPages->addTab(regions, Tr("Regions"));

    auto* cue = new QWidget(fPages);
    auto* cueLayout = new QVBoxLayout(cue);
    cbCueSheet = new QCheckBox(Tr("Create a cue sheet file including the following item types"), cue);
    cueLayout->addWidget(cbCueSheet);
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    IConfiguration* config = iInstance->GetConfig();
    // Captions changed in the configuration are preferred; without a configuration the built-in
    // ones serve. Either way row i has to belong to the item type with bit i.
    const QStringList typeCaptions =
        config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
               : types.Captions({});
    clbCueSheetItemTypes = NewCheckList(typeCaptions, cue);
    AddCheckListMenu(clbCueSheetItemTypes);
    cueLayout->addWidget(clbCueSheetItemTypes);
    fPages->addTab(cue, Tr("Cue Sheet"));

    auto* processing = new QWidget(fPages);
    auto* processingLayout = new QVBoxLayout(processing);
    fDSPPluginsConfigPage = new TBassDSPPluginsConfigPageForm(processing, iInstance);
    processingLayout->addWidget(fDSPPluginsConfigPage);
    fPages->addTab(processing, Tr("Sound Processing"));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnStart = new QPushButton(Tr("Start"), this);
    btnStart->setDefault(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Runs after all widgets exist, since it fills them, and before the signals are connected, so
    // that the first filling does not come back as user input.
    LoadSettings();

    QObject::connect(change, &QPushButton::clicked, this, [this] { ChangeFormat(); });
    QObject::connect(select, &QPushButton::clicked, this, [this] { SelectFile(); });
    QObject::connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // A field that is empty or 0 selects the system's sample rate: "48000" gives 48000, "" fails
    // to convert and falls back. The text itself is left alone, so the user can clear the field
    // and type anew.
    QObject::connect(edSampleRate, &QLineEdit::textChanged, this, [this](const QString& iText) {
        bool ok = false;
        const int value = iText.toInt(&ok);
        fMixdownOptions.SampleRate = ok && value > 0 ? value : Instance()->GetSystemSampleRate();
    });
    QObject::connect(cbCueSheet, &QCheckBox::toggled, this,
                     [this](bool iOn) { fMixdownOptions.CreateCueSheet = iOn; });
    QObject::connect(clbRegions, &QListWidget::itemChanged, this, [this] { RegionsChanged(); });
    QObject::connect(clbCueSheetItemTypes, &QListWidget::itemChanged, this, [this] { ItemTypesChanged(); });
}

// Settings are stored however the dialog ends, with Cancel as well as after a mixdown.
TBassMixdownForm::~TBassMixdownForm()
{
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    try {
        SaveSettings();
    } catch (const Exception& e) {
        qWarning("%s", qPrintable(e.Message()));
    }
    // Deleted here while fMixdownOptions still exists, whose DSP list the page was given. Left to
    // Qt, the page would go only in the base class destructor, after the members of this class.
    delete fDSPPluginsConfigPage;
}

// Brings fMixdownOptions up first and then copies it into the widgets. The output filename is not
// part of the settings and stays untouched.
void TBassMixdownForm::LoadSettings()
{
    // Setting check marks row by row emits itemChanged for each change. Without the flag, a
    // connected handler would rebuild the set from half-filled rows and overwrite the values still
    // being copied.
    fLoading = true;
    IInstanceData* instance = Instance();
    // The defaults come first because they supply the encoder settings and DSP list objects that
    // the stored values are then loaded into.
    fMixdownOptions = DefaultMixdownOptions(instance);
    IConfiguration* config = instance->GetConfig();
    TSetOfByte all;
    all.set();
    if (config) {
        // The encoder's values lie in the same section as the dialog's own keys, so the encoder
        // settings are handed those keys as well.
        fMixdownOptions.EncoderSettings->SetConfig(config->ReadSectionValues(cCategory, cSection).Get());
        fMixdownOptions.IncludedRegions =
            StrToByteSet(config->ReadString(cCategory, cSection, QStringLiteral("Regions"), QStringLiteral("0")), all);
        fMixdownOptions.CreateCueSheet = config->ReadOnOff(cCategory, cSection, QStringLiteral("CueSheet"), false);
        const QString types = config->ReadString(cCategory, cSection, QStringLiteral("CueSheetItemTypes"), QString());
        // A missing or blank entry means all item types, so a first use starts with every type
        // checked.
        fMixdownOptions.CueSheetItemTypes = types.trimmed().isEmpty()
                                                ? TEnumSet<TPlaylistItemTypes>::AllValues()
                                                : TEnumSet<TPlaylistItemTypes>::FromString(types, {});
        fMixdownOptions.SampleRate = config->ReadInteger(cCategory, cSection, QStringLiteral("Samplerate"),
                                                         instance->GetSystemSampleRate());
        // The fallback in ReadInteger() covers a missing entry only; a stored 0 or negative rate
        // is caught here.
        if (fMixdownOptions.SampleRate <= 0)
            fMixdownOptions.SampleRate = instance->GetSystemSampleRate();
        fMixdownOptions.DSPPlugins->SetConfig(config->ReadMultiSectionValues(cCategory, cChainPrefix).Get());
    } else {
        // Without a configuration the result is the same as for a missing "Regions" entry: region
        // 0, "Common", alone.
        fMixdownOptions.IncludedRegions.reset();
        fMixdownOptions.IncludedRegions.set(0);
    }
    cbCueSheet->setChecked(fMixdownOptions.CreateCueSheet);
    for (int i = 0; i < clbRegions->count(); ++i)
        clbRegions->item(i)->setCheckState(fMixdownOptions.IncludedRegions.test(size_t(i)) ? Qt::Checked
                                                                                            : Qt::Unchecked);
    lblFormat->setText(fMixdownOptions.EncoderSettings->GetSummary());
    edSampleRate->setText(QString::number(fMixdownOptions.SampleRate));
    const quint32 mask = fMixdownOptions.CueSheetItemTypes.Mask();
    // Bit i of the mask belongs to row i: a mask of 5 checks rows 0 and 2.
    for (int i = 0; i < clbCueSheetItemTypes->count(); ++i)
        clbCueSheetItemTypes->item(i)->setCheckState(((mask >> i) & 1u) ? Qt::Checked : Qt::Unchecked);
    // Comes after the stored chain was loaded into the list, so the page shows the user's plugins
    // and not the default ones.
    fDSPPluginsConfigPage->SetList(fMixdownOptions.DSPPlugins.Get());
    fLoading = false;
}

// Does nothing for an instance without a configuration. Errors while writing pass to the caller,
// here the destructor.
void TBassMixdownForm::SaveSettings()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    // The encoder shares this section with the keys written below, so none of its value names may
    // equal "Regions", "CueSheet", "CueSheetItemTypes" or "Samplerate".
    config->WriteSectionValues(cCategory, cSection, fMixdownOptions.EncoderSettings->GetConfig().Get());
    config->WriteString(cCategory, cSection, QStringLiteral("Regions"), ByteSetToStr(fMixdownOptions.IncludedRegions));
    config->WriteOnOff(cCategory, cSection, QStringLiteral("CueSheet"), cbCueSheet->isChecked());
    config->WriteString(cCategory, cSection, QStringLiteral("CueSheetItemTypes"),
                        TEnumSet<TPlaylistItemTypes>::ToString(fMixdownOptions.CueSheetItemTypes));
    config->WriteMultiSectionValues(cCategory, cChainPrefix, fMixdownOptions.DSPPlugins->GetConfig().Get());
    config->WriteInteger(cCategory, cSection, QStringLiteral("Samplerate"), fMixdownOptions.SampleRate);
}

void TBassMixdownForm::RegionsChanged()
{
    if (fLoading)
        return;
    // Built anew from all rows, whichever row changed, so the set cannot drift from the list. With
    // rows 0 and 3 checked it holds 0 and 3.
    TSetOfByte regions;
    for (int i = 0; i < clbRegions->count() && i < 256; ++i)
        if (clbRegions->item(i)->checkState() == Qt::Checked)
            regions.set(size_t(i));
    fMixdownOptions.IncludedRegions = regions;
}

void TBassMixdownForm::ItemTypesChanged()
{
    if (fLoading)
        return;
    quint32 mask = 0;
    // The limit of 32 keeps the shift below valid, as a 32-bit value must not be shifted by 32 or
    // more. Rows 0 and 2 give 1 + 4 = 5.
    for (int i = 0; i < clbCueSheetItemTypes->count() && i < 32; ++i)
        if (clbCueSheetItemTypes->item(i)->checkState() == Qt::Checked)
            mask |= quint32(1) << i;
    fMixdownOptions.CueSheetItemTypes = TEnumSet<TPlaylistItemTypes>::FromIntegerSet(mask);
}

// The form works on the encoder settings object of fMixdownOptions itself, so there is no result
// to copy back; ChangeFormat() refreshes the display when this returns true.
bool TBassMixdownForm::RunEncoderSettingsForm()
{
    return TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fMixdownOptions.EncoderSettings.Get(), nullptr);
}

// ioFilename is the suggestion on entry and the choice on return; it changes only when the result
// is true.
bool TBassMixdownForm::RunSaveDialog(const QString& iFilter, const QString& iDefaultSuffix, QString& ioFilename)
{
    QFileDialog dialog(this, Tr("Select Output File"), ioFilename, iFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends this suffix when the user types a name without one.
    dialog.setDefaultSuffix(iDefaultSuffix);
    if (!ioFilename.isEmpty())
        dialog.selectFile(ioFilename);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    ioFilename = dialog.selectedFiles().constFirst();
    return true;
}

void TBassMixdownForm::ShowMessage(const QString& iText)
{
    QMessageBox::information(this, windowTitle(), iText);
}

// Besides the format label, this adapts a filename already entered, so that its extension follows
// the chosen format. An empty name stays empty.
void TBassMixdownForm::ChangeFormat()
{
    if (!RunEncoderSettingsForm())
        return;
    lblFormat->setText(fMixdownOptions.EncoderSettings->GetSummary());
    const QString name = edFilename->text();
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    const QString extension = fMixdownOptions.EncoderSettings->GetEffectiveExtension();
    // Cuts the last suffix and its dot: "song.mp3" has 8 characters, less 3 and 1 leaves "song",
    // and with "wav" the name becomes "song.wav". A name without a suffix just gets one. Only the
    // file name is searched for it, so a dot in a folder name does no harm.
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    edFilename->setText(base + u'.' + extension);
}

void TBassMixdownForm::SelectFile()
{
    const QString extension = fMixdownOptions.EncoderSettings->GetEffectiveExtension();
    // For "mp3" this gives "MP3 files (*.mp3)|*.mp3"; the part before the bar is already in Qt's
    // form and is all that is used.
    const QString filter = Tr("%1 files (*.%2)|*.%3").arg(extension.toUpper(), extension, extension);
    // Qt writes a filter as "Text (patterns)".
    QString qtFilter = filter.section(u'|', 0, 0);
    QString name = edFilename->text();
    if (RunSaveDialog(qtFilter, extension, name))
        edFilename->setText(name);
}

// Renders within this call and returns only afterwards. After an error the dialog stays open with
// its settings, so the user can change them and start again; success closes it.
void TBassMixdownForm::Start()
{
    const QString name = edFilename->text();
    if (name.isEmpty()) {
        ShowMessage(Tr("Please select an output file first."));
        return;
    }
    // The progress window is modal to the dialog; only Cancel must not close it meanwhile.
    btnStart->setEnabled(false);
    // This also marks the dialog as busy: reject() and closeEvent() refuse to close it while the
    // button is disabled. Each way out below therefore has to enable it again.
    btnCancel->setEnabled(false);
    bool done = false;
    try {
        // Lives inside the try block, so this reference to the progress window is released before
        // a message box appears, on success and on error alike.
        const TRef<TProgressFormIndicator> progress = MakeRef<TProgressFormIndicator>(this, true, acNever, Tr("Mixdown"), nullptr, Instance());
        RenderMixdown(Instance(), fPlaylist.Get(), name, progress.Get(), fMixdownOptions);
        done = true;
    } catch (const Exception& e) {
        btnStart->setEnabled(true);
        btnCancel->setEnabled(true);
        ShowMessage(e.Message());
        return;
    }
    btnStart->setEnabled(true);
    btnCancel->setEnabled(true);
    if (done) {
        ShowMessage(Tr("Mixdown created successfully."));
        accept();
    }
}

// Restores no window position: it opens the file selection, so the call lasts until the user has
// answered that dialog.
void TBassMixdownForm::RestorePosition()
{
    SelectFile();
}

void TBassMixdownForm::closeEvent(QCloseEvent* iEvent)
{
    // The window's close button does not go through btnCancel, so the busy state is checked here
    // too.
    if (!btnCancel->isEnabled()) {
        iEvent->ignore();
        return;
    }
    TBaseInstanceForm::closeEvent(iEvent);
}

// Reached from the Cancel button and, by Qt's handling, from the Escape key, which works
// regardless of the disabled button.
void TBassMixdownForm::reject()
{
    if (!btnCancel->isEnabled())
        return;
    TBaseInstanceForm::reject();
}
