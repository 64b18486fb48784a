/*
 * Exports playlists from a database to files, one for each chosen hour of each day in a date
 * range. The constructor builds the controls and then restores the stored settings; Export checks
 * the input, loads each playlist, writes it through the selected exporter and finally stores the
 * settings and closes the dialog. The format box, fExporters and fExtensions run in parallel and
 * share one index. The current date, the folder picker and messages go through Hooks where these
 * are set, and otherwise through the system date and Qt dialogs.
 */
#include "DB/GUI/Forms/Exchange/DBBatchPlaylistExportForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/ValueFormats.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBBatchPlaylistExportForm, [](TClassInfoBuilder<TDBBatchPlaylistExportForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cDefaultFilenameFormat = QStringLiteral("%Y-%M-%D-%h");

TSetOfByte DayHours()
{
    TSetOfByte hours;
    for (int hour = 0; hour < 24; ++hour)
        hours.set(hour);
    return hours;
}

QPushButton* AddButton(QWidget* iParent, QBoxLayout* iLayout, const QString& iCaption)
{
    auto* button = new QPushButton(iCaption, iParent);
    iLayout->addWidget(button);
    return button;
}

} // namespace

// The result lies strictly after iToday, as Qt numbers the days from Monday 1 to Sunday 7: a
// Wednesday (3) moves 5 days on, a Sunday 1 day and a Monday a full 7 days.
QDate NextMondayAfter(QDate iToday)
{
    return iToday.addDays(8 - iToday.dayOfWeek());
}

// iDBAccess must not be null: its database ID becomes part of the settings section, which keeps
// the settings of different databases apart, and its sub-playlists are offered for choice. Only
// the date of iFirstSlot is used here, as the start value of both days.
TDBBatchPlaylistExportForm::TDBBatchPlaylistExportForm(QWidget* iOwner, int iSubPlaylist, TDateTime iFirstSlot,
                                                       const QString& iStation, IDBAccess* iDBAccess,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fStation(iStation)
    , fFirstSlot(iFirstSlot)
    , fSubPlaylist(iSubPlaylist)
    , fPreferencesSection(QStringLiteral("DBPlaylistExport ") + iDBAccess->GetDatabaseID())
{
    setWindowTitle(Tr("Export Playlists"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* days = new QHBoxLayout;
    layout->addLayout(days);

    auto* first = new QGroupBox(Tr("First Day"), this);
    auto* firstLayout = new QVBoxLayout(first);
    fFirstDay = new QDateEdit(fFirstSlot.ToQDate(), first);
    fFirstDay->setCalendarPopup(true);
    firstLayout->addWidget(fFirstDay);
    auto* firstButtons = new QHBoxLayout;
    firstLayout->addLayout(firstButtons);
    connect(AddButton(first, firstButtons, Tr("Today")), &QPushButton::clicked, this, [this] { ChooseToday(); });
    connect(AddButton(first, firstButtons, Tr("Tomorrow")), &QPushButton::clicked, this,
            [this] { ChooseTomorrow(); });
    connect(AddButton(first, firstButtons, Tr("Next Monday")), &QPushButton::clicked, this,
            [this] { ChooseNextMonday(); });
    days->addWidget(first);

    auto* last = new QGroupBox(Tr("Last Day"), this);
    auto* lastLayout = new QVBoxLayout(last);
    fLastDay = new QDateEdit(fFirstSlot.ToQDate(), last);
    fLastDay->setCalendarPopup(true);
    lastLayout->addWidget(fLastDay);
    auto* lastButtons = new QHBoxLayout;
    lastLayout->addLayout(lastButtons);
    connect(AddButton(last, lastButtons, Tr("One Day")), &QPushButton::clicked, this, [this] { ChooseOneDay(); });
    connect(AddButton(last, lastButtons, Tr("One Week")), &QPushButton::clicked, this, [this] { ChooseOneWeek(); });
    days->addWidget(last);
    // The range never ends before it starts.
    connect(fFirstDay, &QDateEdit::dateChanged, this, [this](QDate iDate) {
        // Moving the first day past the last pulls the last along: with 3 to 5 May, choosing 8 May
        // gives 8 to 8 May, while choosing 4 May leaves the 5th alone.
        if (fLastDay->date() < iDate)
            fLastDay->setDate(iDate);
    });

    auto* hours = new QGroupBox(Tr("Hours"), this);
    auto* hoursLayout = new QVBoxLayout(hours);
    fHours = new QListWidget(hours);
    // Rows are added in hour order, so a row number is the hour itself; CheckedHours and
    // SetCheckedHours depend on that.
    for (int hour = 0; hour < 24; ++hour) {
        auto* item = new QListWidgetItem(QString::number(hour), fHours);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    hoursLayout->addWidget(fHours);
    auto* hourButtons = new QHBoxLayout;
    hoursLayout->addLayout(hourButtons);
    connect(AddButton(hours, hourButtons, Tr("All")), &QPushButton::clicked, this, [this] {
        QList<int> all;
        for (int hour = 0; hour < 24; ++hour)
            all.append(hour);
        SetCheckedHours(all);
    });
    connect(AddButton(hours, hourButtons, Tr("None")), &QPushButton::clicked, this, [this] { SetCheckedHours({}); });
    layout->addWidget(hours, 1);

    auto* options = new QGroupBox(Tr("Options"), this);
    auto* optionsLayout = new QFormLayout(options);
    auto* folderRow = new QHBoxLayout;
    fOutputFolder = new QLineEdit(options);
    folderRow->addWidget(fOutputFolder, 1);
    auto* pick = new QToolButton(options);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this, [this] { PickFolder(); });
    folderRow->addWidget(pick);
    optionsLayout->addRow(Tr("Output folder: "), folderRow);
    fFilenameFormat = new QLineEdit(options);
    optionsLayout->addRow(Tr("File name format:"), fFilenameFormat);
    fFileFormat = new QComboBox(options);
    // The three appends belong together: Export uses the combo box index to reach the class and
    // the extension, so an entry added to one list alone would shift the pairing.
    for (const TPlaylistExportFormat& format : PlaylistExportFormats(iInstance)) {
        fFileFormat->addItem(format.Description);
        fExporters.append(format.Class);
        fExtensions.append(format.Extension);
    }
    optionsLayout->addRow(Tr("File format:"), fFileFormat);
    layout->addWidget(options);

    fSubPlaylistGroup = SubPlaylistChoiceGroup(this, Tr("Sub-Playlist"), iDBAccess->GetSubPlaylists(), fSubPlaylist,
                                               fSubPlaylistCombo);
    layout->addWidget(fSubPlaylistGroup);

    fExport = AddOKCancelButtons(this, layout, [this] { Export(); });
    fExport->setText(Tr("Export"));
    // Comes last, because it writes into the hour list, the text fields and the format box built
    // above.
    ReadSettings();
}

TDBBatchPlaylistExportForm::~TDBBatchPlaylistExportForm() = default;

// Returns the hours in ascending order, which is also the order in which Export writes the files
// of a day.
QList<int> TDBBatchPlaylistExportForm::CheckedHours() const
{
    QList<int> hours;
    for (int row = 0; row < fHours->count(); ++row)
        if (fHours->item(row)->checkState() == Qt::Checked)
            hours.append(row);
    return hours;
}

void TDBBatchPlaylistExportForm::SetCheckedHours(const QList<int>& iHours)
{
    for (int row = 0; row < fHours->count(); ++row)
        fHours->item(row)->setCheckState(iHours.contains(row) ? Qt::Checked : Qt::Unchecked);
}

QDate TDBBatchPlaylistExportForm::Today() const
{
    return Hooks.Today ? Hooks.Today() : QDate::currentDate();
}

void TDBBatchPlaylistExportForm::ChooseToday()
{
    fFirstDay->setDate(Today());
}

void TDBBatchPlaylistExportForm::ChooseTomorrow()
{
    fFirstDay->setDate(Today().addDays(1));
}

void TDBBatchPlaylistExportForm::ChooseNextMonday()
{
    fFirstDay->setDate(NextMondayAfter(Today()));
}

void TDBBatchPlaylistExportForm::ChooseOneDay()
{
    fLastDay->setDate(fFirstDay->date());
}

// Adds six days, since both ends count: Monday the 3rd gives Sunday the 9th, seven days in all.
void TDBBatchPlaylistExportForm::ChooseOneWeek()
{
    fLastDay->setDate(fFirstDay->date().addDays(6));
}

// The input checks come before the exporter is created. Each failed check shows its message and
// returns with the dialog still open, so the input can be corrected.
void TDBBatchPlaylistExportForm::Export()
{
    const QString folder = fOutputFolder->text().trimmed();
    const QString nameFormat = fFilenameFormat->text();
    const QList<int> hours = CheckedHours();
    if (folder.isEmpty())
        return Show(Tr("Please choose an output folder."));
    if (nameFormat.isEmpty())
        return Show(Tr("Please enter a filename format."));
    if (hours.isEmpty())
        return Show(Tr("Please select at least one hour."));
    // The index is -1 when the format box is empty, and it must lie within fExporters because at()
    // uses it below.
    const int formatIndex = fFileFormat->currentIndex();
    if (formatIndex < 0 || formatIndex >= fExporters.size())
        return Show(Tr("There aren't any playlist export formats available."));

    try {
        const TRef<IPlaylistExporter> exporter =
            QueryForced<IPlaylistExporter>(fExporters.at(formatIndex)->CreateInstance(Instance()));
        const QDate firstDay = fFirstDay->date();
        // Both ends are included, so 3 to 5 May is 2 + 1 = 3 days. A negative count is raised to
        // 0, and the loops then do nothing.
        const qint64 dayCount = std::max<qint64>(0, firstDay.daysTo(fLastDay->date()) + 1);
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        const int subPlaylist = std::max(0, fSubPlaylistCombo->currentIndex());
        // Declared inside the try block, so this reference is released before an error message is
        // shown or the dialog is accepted.
        const TRef<IProgressIndicator> progress = MakeRef<TProgressFormIndicator>(
            this, false, acAlways, Tr("Export Playlists"), Context(), Instance());
        // One step per file: 3 days with 4 hours each make 12.
        const TRef<IProgressIndicatorAccess> access =
            progress->StartProgressWithCount(dayCount * hours.size(), rmNumber);
        for (qint64 day = 0; day < dayCount; ++day) {
            const TDateTime date = TDateTime::FromDate(firstDay.addDays(day));
            for (const int hour : hours) {
                // TDateTime counts in days, so an hour is 1/24 of a unit: hour 18 adds 0.75.
                const TDateTime slot = date + hour / 24.0;
                TExpandVariablesContext context;
                context.CurrentTime = slot;
                // Variables in the name format are expanded with the slot as the current time, so
                // names follow the exported hour and not the moment of the export. The extension
                // is appended as it stands, with no dot added here.
                const QString filename =
                    prefix + ExpandVariablesInContext(Instance(), context, nameFormat) + fExtensions.at(formatIndex);
                const TRef<IProgressIndicator> step = access->CreateProgressIndicator(filename, false, acAlways);
                TPlaylistVersionInfo version;
                const TRef<IPlaylist> playlist = DBAccess()->GetPlaylist(slot, fStation, subPlaylist, version);
                playlist->SetBaseTime(slot);
                exporter->SavePlaylist(playlist.Get(), filename, step.Get());
            }
        }
    } catch (const Exception& e) {
        // What was written before the failing hour stays.
        return Show(e.Message());
    }
    // Reached only when the loops ended without an exception. After one, the handler returns
    // first, so the stored settings stay as they were and the dialog remains open.
    WriteSettings();
    accept();
}

void TDBBatchPlaylistExportForm::PickFolder()
{
    QString chosen;
    if (Hooks.PickFolder)
        chosen = Hooks.PickFolder(fOutputFolder->text());
    else
        chosen = QFileDialog::getExistingDirectory(this, Tr("Output folder"), fOutputFolder->text());
    // An empty result, as from a cancelled dialog, keeps the previous folder.
    if (!chosen.isEmpty())
        fOutputFolder->setText(QDir::toNativeSeparators(chosen));
}

// Without a configuration the defaults apply: hours "0-23", no folder, the default name format and
// the first file format.
void TDBBatchPlaylistExportForm::ReadSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const auto read = [&](const QString& iKey, const QString& iDefault) {
        return config ? config->ReadString(cPreferences, fPreferencesSection, iKey, iDefault) : iDefault;
    };
    const TSetOfByte hours = StrToByteSet(read(QStringLiteral("Hours"), QStringLiteral("0-23")), DayHours());
    QList<int> checked;
    for (int hour = 0; hour < 24; ++hour)
        if (hours.test(hour))
            checked.append(hour);
    SetCheckedHours(checked);
    fOutputFolder->setText(read(QStringLiteral("OutputFolder"), QString()));
    fFilenameFormat->setText(read(QStringLiteral("FilenameFormat"), cDefaultFilenameFormat));
    const int format =
        config ? config->ReadInteger(cPreferences, fPreferencesSection, QStringLiteral("FileFormat"), 0) : 0;
    // The stored index may exceed the present list: 5 with 3 formats becomes 2. An empty list is
    // skipped, because the upper limit would be -1, below the lower one.
    if (fFileFormat->count() > 0)
        fFileFormat->setCurrentIndex(qBound(0, format, fFileFormat->count() - 1));
}

// Uses the same keys as ReadSettings, so a renamed key must change in both. The days and the
// sub-playlist aren't stored. The file format is saved as a position in the list, so its meaning
// depends on the order of the formats.
void TDBBatchPlaylistExportForm::WriteSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    TSetOfByte hours;
    for (const int hour : CheckedHours())
        hours.set(hour);
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("Hours"), ByteSetToStr(hours));
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("OutputFolder"), fOutputFolder->text());
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("FilenameFormat"), fFilenameFormat->text());
    config->WriteInteger(cPreferences, fPreferencesSection, QStringLiteral("FileFormat"), fFileFormat->currentIndex());
}

void TDBBatchPlaylistExportForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}
