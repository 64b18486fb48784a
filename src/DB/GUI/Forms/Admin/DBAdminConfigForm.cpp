#include "DB/GUI/Forms/Admin/DBAdminConfigForm.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBImportSettings.h"
#include "DB/GUI/Forms/Admin/AdminStoragesEditForm.h"
#include "DB/GUI/Forms/Admin/DBAdminArtistEditForms.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"
#include "DB/GUI/Forms/TreeViews/DBStorageTreeView.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/EditAutoMixRuleListForm.h"
#include "GUI/Config/EditStandardAttributesForm.h"
#include "GUI/Windows/FormContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KV_DEFINE_CLASS(TDBAdminConfigForm, [](TClassInfoBuilder<TDBAdminConfigForm>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cImportPrefix = QStringLiteral("Import");
const QString cOpenerHint = QStringLiteral("$OPENER");
const QString cCloserHint = QStringLiteral("$CLOSER");
const QDate cDefaultWeekReference(2017, 1, 2);

QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

QString Encoded(const QString& iID)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(iID));
}

TRef<IPersistentArray> ParseArray(const QString& iJSON)
{
    if (!iJSON.isEmpty()) {
        try {
            if (TRef<IPersistentArray> array = Query<IPersistentArray>(JSONToPersistentStorage(iJSON)))
                return array;
        } catch (const std::exception&) {
            // Text that does not read is no list.
        }
    }
    return CreatePersistentArray();
}

// The text an unchanged list saves as: the list's own XML once it read (so
// a missing key or another layout of the same list is no change), the
// stored text when it did not (so the list is written as shown).
QString LoadAttributes(IStandardAttributeList* iList, const QString& iXML)
{
    if (iXML.isEmpty())
        return iList->GetXML(false);
    try {
        iList->LoadFromXML(CreateXMLDocFromXML(iXML)->GetDocumentElement().Get());
    } catch (const std::exception&) {
        // A list that does not read keeps what was read of it.
        return iXML;
    }
    return iList->GetXML(false);
}

void LoadRules(IAutoMixRuleList* iRules, const QString& iJSON)
{
    if (iJSON.isEmpty())
        return;
    try {
        iRules->Load(JSONToPersistentStorage(iJSON).Get());
    } catch (const std::exception&) {
        // Rules that do not read are shown as far as they were read.
    }
}

QString WithDelimiter(const QString& iPath)
{
    if (iPath.endsWith(u'/') || iPath.endsWith(u'\\'))
        return iPath;
    // The delimiter the location already uses.
    return iPath + (iPath.contains(u'\\') && !iPath.contains(u'/') ? u'\\' : u'/');
}

// The archived-filenames list: filled from the current attributes when it opens.
class TAttributeNameCombo final : public QComboBox
{
public:
    TAttributeNameCombo(QWidget* iParent, std::function<QStringList()> iNames)
        : QComboBox(iParent)
        , fNames(std::move(iNames))
    {
        setEditable(true);
    }

    void showPopup() override
    {
        const QString text = currentText();
        clear();
        addItems(fNames());
        setEditText(text);
        QComboBox::showPopup();
    }

private:
    std::function<QStringList()> fNames;
};

} // namespace

TDBAdminConfigForm::TDBAdminConfigForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess,
                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fStation(iStation)
{
    fDBAccess->InvalidateConfigCache(AllDBCacheConfigParts);
    // The import settings dialog finds the database in its context.
    const TRef<TFormContext> context = TFormContext::CopyOf(iContext);
    context->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(iDBAccess));
    fDialogContext = TRef<IInterface>(static_cast<IFormContext*>(context.Get()));

    setWindowTitle(Tr("Database Configuration"));
    fConfig = fDBAccess->GetAllConfigValues();
    fStationConfig = fDBAccess->GetAllStationConfigValues(fStation);
    fGlobalImportSettings = MakeInstanceObject<TDBImportSettings>(iInstance);
    fStationImportSettings = MakeInstanceObject<TDBImportSettings>(iInstance);
    fStandardAttributes = MakeInstanceObject<TStandardAttributeList>(iInstance, true);
    fPlaylistAttributes = MakeInstanceObject<TStandardAttributeList>(iInstance, true);
    fAutoMixRules = MakeInstanceObject<TAutoMixRuleList>(iInstance, true);
    fStationAutoMixRules = MakeInstanceObject<TAutoMixRuleList>(iInstance, true);
    fArtistGroups = CreatePersistentArray();
    fArtistSeparators = CreatePersistentArray();
    fFolders = BuildFolderTree(fDBAccess->GetFolders(), true);
    std::fill(std::begin(fSubPlaylistDurations), std::end(fSubPlaylistDurations), cDefaultTargetDuration);

    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages, 1);
    fPages->addTab(BuildStoragesPage(), Tr("Storages"));
    fPages->addTab(BuildStationsPage(), Tr("Stations"));
    fPages->addTab(BuildSubPlaylistsPage(), Tr("Sub-Playlists"));
    fPages->addTab(BuildSchedulerPage(), Tr("Scheduler"));
    fStandardAttributesForm = new TEditStandardAttributesForm(this, iInstance, fDialogContext.Get());
    fPages->addTab(fStandardAttributesForm, Tr("Standard Attributes"));
    fPlaylistAttributesForm = new TEditStandardAttributesForm(this, iInstance, fDialogContext.Get());
    fPlaylistAttributesForm->AutoSetupButton()->hide();
    fPages->addTab(fPlaylistAttributesForm, Tr("Playlist Attributes"));
    fPages->addTab(BuildSettingsPage(), Tr("Settings"));
    fPages->addTab(BuildAutoMixPage(), Tr("Auto Mix"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    LoadStations();
    LoadSubPlaylists();
    LoadSettings();
    UpdateStationButtons();
    fPages->setCurrentIndex(0);
}

TDBAdminConfigForm::~TDBAdminConfigForm() = default;

QWidget* TDBAdminConfigForm::BuildStoragesPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    fStoragesTreeView = new TDBStorageTreeView(page, Instance(), fDBAccess.Get(), fStation);
    layout->addWidget(fStoragesTreeView, 1);
    auto* row = new QHBoxLayout();
    btnStorageAdd = new QPushButton(Tr("Add..."), page);
    btnStorageRemove = new QPushButton(Tr("Remove"), page);
    btnStorageEdit = new QPushButton(Tr("Edit..."), page);
    row->addWidget(btnStorageAdd);
    row->addWidget(btnStorageRemove);
    row->addWidget(btnStorageEdit);
    row->addStretch(1);
    layout->addLayout(row);
    connect(btnStorageAdd, &QPushButton::clicked, this, [this] { AddStorage(); });
    connect(btnStorageRemove, &QPushButton::clicked, this, [this] { RemoveStorage(); });
    connect(btnStorageEdit, &QPushButton::clicked, this, [this] { EditStorage(); });
    return page;
}

QWidget* TDBAdminConfigForm::BuildStationsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    vstStations = new QTableWidget(0, 2, page);
    vstStations->setHorizontalHeaderLabels({Tr("ID"), Tr("Name")});
    vstStations->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstStations->setSelectionMode(QAbstractItemView::SingleSelection);
    vstStations->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(vstStations, 1);
    auto* row = new QHBoxLayout();
    btnStationAdd = new QPushButton(Tr("Add..."), page);
    btnStationRemove = new QPushButton(Tr("Remove"), page);
    btnStationRename = new QPushButton(Tr("Rename..."), page);
    row->addWidget(btnStationAdd);
    row->addWidget(btnStationRemove);
    row->addWidget(btnStationRename);
    row->addStretch(1);
    layout->addLayout(row);
    connect(btnStationAdd, &QPushButton::clicked, this, [this] { AddStation(); });
    connect(btnStationRemove, &QPushButton::clicked, this, [this] { RemoveStation(); });
    connect(btnStationRename, &QPushButton::clicked, this, [this] { RenameStation(); });
    connect(vstStations, &QTableWidget::currentCellChanged, this, [this](int iRow) {
        UpdateStationButtons();
        // Selecting a row edits its name, once the selection has settled.
        if (iRow >= 0)
            QTimer::singleShot(0, this, [this] { RenameStation(); });
    });
    connect(vstStations, &QTableWidget::cellChanged, this,
            [this](int iRow, int iColumn) { StationCellChanged(iRow, iColumn); });
    return page;
}

QWidget* TDBAdminConfigForm::BuildSubPlaylistsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    vstSubPlaylists = new QTableWidget(cSubPlaylistCount, 4, page);
    vstSubPlaylists->setHorizontalHeaderLabels({Tr("ID"), Tr("Name"), Tr("Group"), Tr("Target Duration")});
    vstSubPlaylists->verticalHeader()->hide();
    vstSubPlaylists->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(vstSubPlaylists, 1);
    connect(vstSubPlaylists, &QTableWidget::cellChanged, this,
            [this](int iRow, int iColumn) { SubPlaylistCellChanged(iRow, iColumn); });
    connect(vstSubPlaylists, &QTableWidget::currentCellChanged, this, [this](int iRow, int iColumn) {
        if (iRow <= 0 || iColumn < 1)
            return;
        QTimer::singleShot(0, this, [this] {
            if (QTableWidgetItem* item = vstSubPlaylists->currentItem(); item && item->flags() & Qt::ItemIsEditable)
                vstSubPlaylists->editItem(item);
        });
    });
    return page;
}

QWidget* TDBAdminConfigForm::BuildSchedulerPage()
{
    auto* tabs = new QTabWidget(this);
    fSchedulerSettingsForm = new TEditDBSchedulerSettingsForm(tabs, fDBAccess.Get(), fDialogContext.Get(), Instance());
    tabs->addTab(fSchedulerSettingsForm, Tr("Settings"));

    auto* groups = new QWidget(tabs);
    auto* groupsLayout = new QVBoxLayout(groups);
    vstArtistGroups = new QListWidget(groups);
    vstArtistGroups->setWordWrap(true);
    groupsLayout->addWidget(vstArtistGroups, 1);
    auto* groupButtons = new QHBoxLayout();
    auto* add = new QPushButton(Tr("Add Group"), groups);
    auto* edit = new QPushButton(Tr("Edit Group"), groups);
    auto* remove = new QPushButton(Tr("Delete Group"), groups);
    auto* separators = new QPushButton(Tr("Separators..."), groups);
    for (QPushButton* button : {add, edit, remove, separators})
        groupButtons->addWidget(button);
    groupButtons->addStretch(1);
    groupsLayout->addLayout(groupButtons);
    connect(add, &QPushButton::clicked, this, [this] { AddArtistGroup(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditArtistGroup(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteArtistGroup(); });
    connect(separators, &QPushButton::clicked, this, [this] { EditArtistSeparators(); });
    connect(vstArtistGroups, &QListWidget::itemDoubleClicked, this, [this] { EditArtistGroup(); });
    tabs->addTab(groups, Tr("Artist Groups"));

    clbOptions = new QListWidget(tabs);
    const TEnumTable& options = EnumTable(EnumTypeInfo<TDBSchedulerOption>());
    for (int ordinal = 0; ordinal < options.Count(); ++ordinal) {
        auto* row = new QListWidgetItem(options.Caption(ordinal, {}), clbOptions);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    tabs->addTab(clbOptions, Tr("Options"));

    auto* advanced = new QWidget(tabs);
    auto* advancedLayout = new QVBoxLayout(advanced);
    auto* settings = new QGroupBox(Tr("Settings"), advanced);
    auto* settingsLayout = new QFormLayout(settings);
    dtpWeekReference = new QDateEdit(settings);
    dtpWeekReference->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    dtpWeekReference->setCalendarPopup(true);
    edAlternativeArtistsAttribute = new QLineEdit(settings);
    edAlternativeTitlesAttribute = new QLineEdit(settings);
    cbFirstDayOfWeek = new QComboBox(settings);
    for (int day = 1; day <= 7; ++day)
        cbFirstDayOfWeek->addItem(QLocale().dayName(day, QLocale::LongFormat));
    edOpenerAttribute = new QLineEdit(settings);
    edOpenerAttribute->setPlaceholderText(cOpenerHint);
    edCloserAttribute = new QLineEdit(settings);
    edCloserAttribute->setPlaceholderText(cCloserHint);
    settingsLayout->addRow(Tr("Reference date for week numbering:"), dtpWeekReference);
    settingsLayout->addRow(Tr("Alternative artists attribute:"), edAlternativeArtistsAttribute);
    settingsLayout->addRow(Tr("Alternative titles attribute:"), edAlternativeTitlesAttribute);
    settingsLayout->addRow(Tr("Week starts on:"), cbFirstDayOfWeek);
    settingsLayout->addRow(Tr("Opener attribute:"), edOpenerAttribute);
    settingsLayout->addRow(Tr("Closer attribute:"), edCloserAttribute);
    auto* station = new QGroupBox(Tr("Station-Specific Settings"), advanced);
    auto* stationLayout = new QFormLayout(station);
    edStationOpenerAttribute = new QLineEdit(station);
    edStationCloserAttribute = new QLineEdit(station);
    stationLayout->addRow(Tr("Opener attribute:"), edStationOpenerAttribute);
    stationLayout->addRow(Tr("Closer attribute:"), edStationCloserAttribute);
    advancedLayout->addWidget(settings);
    advancedLayout->addWidget(station);
    advancedLayout->addStretch(1);
    connect(edOpenerAttribute, &QLineEdit::textChanged, this, [this] { UpdateOpenerCloserHints(); });
    connect(edCloserAttribute, &QLineEdit::textChanged, this, [this] { UpdateOpenerCloserHints(); });
    tabs->addTab(advanced, Tr("Advanced"));
    return tabs;
}

QWidget* TDBAdminConfigForm::BuildSettingsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const auto folderRow = [this](QWidget* iParent, QLineEdit*& oEdit, QString& ioFolder) {
        auto* row = new QHBoxLayout();
        oEdit = new QLineEdit(iParent);
        oEdit->setReadOnly(true);
        auto* choose = new QPushButton(QStringLiteral("..."), iParent);
        row->addWidget(oEdit, 1);
        row->addWidget(choose);
        QLineEdit* edit = oEdit;
        connect(choose, &QPushButton::clicked, this, [this, edit, &ioFolder] { SelectFolder(edit, ioFolder); });
        return row;
    };

    auto* playlistImport = new QGroupBox(Tr("Playlist Import"), page);
    auto* playlistLayout = new QFormLayout(playlistImport);
    cbArchivedFilenamesAttribute = new TAttributeNameCombo(playlistImport, [this] {
        QStringList names;
        if (IStandardAttributeList* list = fStandardAttributesForm->Attributes())
            for (int i = 0; i < list->GetCount(); ++i)
                names.append(list->GetItem(i)->GetName());
        return names;
    });
    playlistLayout->addRow(Tr("Attribute to store archived filenames in"), cbArchivedFilenamesAttribute);
    cbAutoCreateErrorItem = new QCheckBox(Tr("Create error item in Library for unknown External IDs"), playlistImport);
    playlistLayout->addRow(cbAutoCreateErrorItem);
    playlistLayout->addRow(Tr("Store in folder:"),
                           folderRow(playlistImport, edAutoCreateErrorItemFolder, fAutoCreateErrorItemFolder));

    auto* fileImport = new QGroupBox(Tr("File Import"), page);
    auto* fileLayout = new QFormLayout(fileImport);
    auto* editGlobal = new QPushButton(Tr("Edit..."), fileImport);
    fileLayout->addRow(Tr("Default import settings for this database:"), editGlobal);
    cbImportSettingsOverride = new QCheckBox(Tr("Override import settings for the current station"), fileImport);
    auto* editStation = new QPushButton(Tr("Edit..."), fileImport);
    fileLayout->addRow(cbImportSettingsOverride, editStation);
    connect(editGlobal, &QPushButton::clicked, this, [this] { EditGlobalImportSettings(); });
    connect(editStation, &QPushButton::clicked, this, [this] { EditStationImportSettings(); });
    connect(cbImportSettingsOverride, &QCheckBox::toggled, editStation, &QWidget::setEnabled);
    editStation->setEnabled(false);

    auto* voiceTracks = new QGroupBox(Tr("Voice Track Import"), page);
    auto* voiceLayout = new QFormLayout(voiceTracks);
    voiceLayout->addRow(Tr("Store in folder:"), folderRow(voiceTracks, edVoiceTrackImportFolder, fVoiceTrackImportFolder));

    layout->addWidget(playlistImport);
    layout->addWidget(fileImport);
    layout->addWidget(voiceTracks);
    layout->addStretch(1);
    return page;
}

QWidget* TDBAdminConfigForm::BuildAutoMixPage()
{
    auto* tabs = new QTabWidget(this);
    auto* rules = new QWidget(tabs);
    auto* layout = new QVBoxLayout(rules);
    fAutoMixTabs = new QTabBar(rules);
    fAutoMixTabs->addTab(Tr("Global"));
    fAutoMixTabs->addTab(Tr("Station-Specific"));
    fAutoMixRulesForm = new TEditAutoMixRuleListForm(rules, Instance(), fDialogContext.Get());
    layout->addWidget(fAutoMixTabs);
    layout->addWidget(fAutoMixRulesForm, 1);
    connect(fAutoMixTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        fAutoMixRulesForm->SetList(iIndex == 1 ? fStationAutoMixRules.Get() : fAutoMixRules.Get());
    });
    tabs->addTab(rules, Tr("Rules"));
    return tabs;
}

void TDBAdminConfigForm::LoadStations()
{
    fLoadingGrid = true;
    vstStations->setRowCount(0);
    for (const TDBStationInfo& station : fDBAccess->GetStations()) {
        const int row = vstStations->rowCount();
        vstStations->insertRow(row);
        auto* id = new QTableWidgetItem(station.ID);
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        vstStations->setItem(row, 0, id);
        vstStations->setItem(row, 1, new QTableWidgetItem(station.Name));
    }
    fLoadingGrid = false;
}

void TDBAdminConfigForm::LoadSubPlaylists()
{
    const TRef<IPersistentArray> rows = Query<IPersistentArray>(fDBAccess->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/subplaylists"), fStation, nullptr, nullptr, nullptr));
    for (int i = 0; rows && i < std::min(rows->GetCount(), int(cSubPlaylistCount)); ++i) {
        const TRef<IPersistentObject> row = Query<IPersistentObject>(rows->GetItem(i));
        if (!row)
            continue;
        fSubPlaylistNames[i] = row->FindString(QStringLiteral("Name"), QString());
        fSubPlaylistGroupNames[i] = row->FindString(QStringLiteral("Group"), QString());
        const double duration = row->FindNumber(QStringLiteral("TargetDuration"), cDefaultTargetDuration);
        fSubPlaylistDurations[i] = std::isfinite(duration) ? int(std::clamp(duration, 0.0, 1e9)) : 0;
    }
    for (int row = 0; row < cSubPlaylistCount; ++row)
        ShowSubPlaylistRow(row);
}

void TDBAdminConfigForm::ShowSubPlaylistRow(int iRow)
{
    fLoadingGrid = true;
    const QString texts[4] = {QString::number(iRow), fSubPlaylistNames[iRow], fSubPlaylistGroupNames[iRow],
                              fSubPlaylistNames[iRow].isEmpty() ? QString()
                                                                : FormatTargetDuration(fSubPlaylistDurations[iRow])};
    for (int column = 0; column < 4; ++column) {
        QTableWidgetItem* item = vstSubPlaylists->item(iRow, column);
        if (!item) {
            item = new QTableWidgetItem();
            vstSubPlaylists->setItem(iRow, column, item);
        }
        item->setText(texts[column]);
        const bool editable = iRow > 0 && column > 0;
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
    fLoadingGrid = false;
}

void TDBAdminConfigForm::SubPlaylistCellChanged(int iRow, int iColumn)
{
    if (fLoadingGrid || iRow <= 0 || iRow >= cSubPlaylistCount)
        return;
    const QString text = vstSubPlaylists->item(iRow, iColumn)->text();
    switch (iColumn) {
    case 1:
        fSubPlaylistNames[iRow] = text;
        break;
    case 2:
        fSubPlaylistGroupNames[iRow] = text;
        break;
    case 3:
        fSubPlaylistDurations[iRow] = ParseTargetDuration(text);
        break;
    default:
        return;
    }
    fSubPlaylistsChanged = true;
    ShowSubPlaylistRow(iRow);
}

QString TDBAdminConfigForm::FormatTargetDuration(int iSeconds)
{
    const int seconds = std::max(0, iSeconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int TDBAdminConfigForm::ParseTargetDuration(const QString& iText)
{
    double seconds = 0;
    if (!TryParseDuration(iText.trimmed(), seconds) || !std::isfinite(seconds) || seconds < 0)
        return 0;
    return int(std::min(seconds, 1e9));
}

void TDBAdminConfigForm::LoadSettings()
{
    fSchedulerSettingsForm->SetSettings(TDBSchedulerSettings::Load(fConfig.Get()));
    const TDBSchedulerOptions options = ReadSchedulerOptions(fConfig.Get(), {});
    for (int row = 0; row < clbOptions->count(); ++row)
        clbOptions->item(row)->setCheckState(options.Contains(TDBSchedulerOption(row)) ? Qt::Checked : Qt::Unchecked);

    fOrigStandardAttributesXML =
        LoadAttributes(fStandardAttributes.Get(), fConfig->ReadString(QStringLiteral("StandardAttributes"), QString()));
    fStandardAttributesForm->SetList(fStandardAttributes.Get());
    fOrigPlaylistAttributesXML =
        LoadAttributes(fPlaylistAttributes.Get(), fConfig->ReadString(QStringLiteral("PlaylistAttributes"), QString()));
    fPlaylistAttributesForm->SetList(fPlaylistAttributes.Get());

    cbArchivedFilenamesAttribute->setEditText(fConfig->ReadString(QStringLiteral("ArchivedFilenamesAttribute"), QString()));
    cbAutoCreateErrorItem->setChecked(fConfig->ReadOnOff(QStringLiteral("AutoCreateErrorItem"), false));
    fAutoCreateErrorItemFolder = fConfig->ReadString(QStringLiteral("AutoCreateErrorItemFolder"), QString());
    ShowFolder(edAutoCreateErrorItemFolder, fAutoCreateErrorItemFolder);
    fGlobalImportSettings->SetConfig(fConfig->ReadValues(cImportPrefix).Get());
    cbImportSettingsOverride->setChecked(fStationConfig->ReadOnOff(QStringLiteral("ImportSettingsOverride"), false));
    fStationImportSettings->SetConfig(fStationConfig->ReadValues(cImportPrefix).Get());
    fVoiceTrackImportFolder = fStationConfig->ReadString(QStringLiteral("VoiceTrackImportFolder"), QString());
    ShowFolder(edVoiceTrackImportFolder, fVoiceTrackImportFolder);

    const QDate reference =
        QDate::fromString(fConfig->ReadString(QStringLiteral("WeekReference"), QString()), QStringLiteral("yyyy-MM-dd"));
    dtpWeekReference->setDate(reference.isValid() ? reference : cDefaultWeekReference);
    cbFirstDayOfWeek->setCurrentIndex(std::clamp(fConfig->ReadInteger(QStringLiteral("FirstDayOfWeek"), 1), 1, 7) - 1);
    edAlternativeArtistsAttribute->setText(fConfig->ReadString(QStringLiteral("AlternativeArtistsAttribute"), QString()));
    edAlternativeTitlesAttribute->setText(fConfig->ReadString(QStringLiteral("AlternativeTitlesAttribute"), QString()));
    edOpenerAttribute->setText(fConfig->ReadString(QStringLiteral("OpenerAttribute"), QString()));
    edCloserAttribute->setText(fConfig->ReadString(QStringLiteral("CloserAttribute"), QString()));
    edStationOpenerAttribute->setText(fStationConfig->ReadString(QStringLiteral("OpenerAttribute"), QString()));
    edStationCloserAttribute->setText(fStationConfig->ReadString(QStringLiteral("CloserAttribute"), QString()));
    UpdateOpenerCloserHints();

    fArtistGroups = ParseArray(fConfig->ReadString(QStringLiteral("ArtistGroups"), QString()));
    fArtistSeparators = ParseArray(fConfig->ReadString(QStringLiteral("ArtistSeparators"), QString()));
    ShowArtistGroups();

    LoadRules(fAutoMixRules.Get(), fConfig->ReadString(QStringLiteral("AutoMixRules"), QString()));
    LoadRules(fStationAutoMixRules.Get(), fStationConfig->ReadString(QStringLiteral("AutoMixRules"), QString()));
    fAutoMixTabs->setCurrentIndex(0);
    fAutoMixRulesForm->SetList(fAutoMixRules.Get());
}

void TDBAdminConfigForm::UpdateOpenerCloserHints()
{
    edStationOpenerAttribute->setPlaceholderText(edOpenerAttribute->text().isEmpty() ? cOpenerHint
                                                                                      : edOpenerAttribute->text());
    edStationCloserAttribute->setPlaceholderText(edCloserAttribute->text().isEmpty() ? cCloserHint
                                                                                      : edCloserAttribute->text());
}

void TDBAdminConfigForm::ShowFolder(QLineEdit* iEdit, const QString& iFolder)
{
    iEdit->setText(iFolder.isEmpty() || !fFolders ? QString() : fFolders->FullNameOfID(iFolder, QStringLiteral("\\")));
}

void TDBAdminConfigForm::SelectFolder(QLineEdit* iEdit, QString& ioFolder)
{
    QString chosen;
    if (ChooseFolder) {
        if (!ChooseFolder(ioFolder, chosen))
            return;
    } else {
        TDBSelectFolderForm picker(this, Instance(), fDialogContext.Get(), fDBAccess.Get(), fFolders.get(), ioFolder,
                                   false);
        if (picker.exec() != QDialog::Accepted)
            return;
        chosen = picker.SelectedFolder();
    }
    ioFolder = chosen;
    ShowFolder(iEdit, ioFolder);
}

bool TDBAdminConfigForm::Ask(const QString& iQuestion)
{
    if (Confirm)
        return Confirm(iQuestion);
    QMessageBox box(QMessageBox::Question, windowTitle(), iQuestion, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TDBAdminConfigForm::Inform(const QString& iMessage)
{
    if (ShowMessage)
        ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

int TDBAdminConfigForm::Run(QDialog& iDialog)
{
    return RunDialog ? RunDialog(iDialog) : iDialog.exec();
}

QString TDBAdminConfigForm::StationPath(const QString& iID) const
{
    return QStringLiteral("/stations/") + Encoded(iID);
}

// Storages ------------------------------------------------------------------

void TDBAdminConfigForm::AddStorage()
{
    const TRef<IPersistentObject> storage = CreatePersistentObject();
    TAdminStoragesEditForm form(this, true, storage.Get(), fDBAccess.Get(), fDialogContext.Get(), Instance());
    if (Run(form) != QDialog::Accepted)
        return;
    const TRef<IPersistentObject> body = CreatePersistentObject();
    for (const char* key : {"Name", "Description", "DefaultLocation"})
        body->SetString(QString::fromLatin1(key), storage->FindString(QString::fromLatin1(key), QString()));
    fDBAccess->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/storages"), fStation, nullptr,
                                        body.Get(), nullptr);
    StoragesChangedAfterEdit(true);
}

void TDBAdminConfigForm::EditStorage()
{
    const int row = fStoragesTreeView->FocusedRow();
    IPersistentObject* focused = row >= 0 ? fStoragesTreeView->GetObject(row) : nullptr;
    if (!focused)
        return;
    const QString id = fStoragesTreeView->GetDatabaseID(row);
    const TRef<IPersistentObject> storage = Query<IPersistentObject>(JSONToPersistentStorage(focused->AsJSon(false, false)));
    TAdminStoragesEditForm form(this, false, storage.Get(), fDBAccess.Get(), fDialogContext.Get(), Instance());
    if (Run(form) != QDialog::Accepted)
        return;
    fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/storages/") + Encoded(id), fStation,
                                        nullptr, storage.Get(), nullptr);
    StoragesChangedAfterEdit(true);
}

void TDBAdminConfigForm::RemoveStorage()
{
    const int row = fStoragesTreeView->FocusedRow();
    if (row < 0)
        return;
    fDBAccess->ProcessRequestForStation(QStringLiteral("DELETE"),
                                        QStringLiteral("/storages/") + Encoded(fStoragesTreeView->GetDatabaseID(row)),
                                        fStation, nullptr, nullptr, nullptr);
    StoragesChangedAfterEdit(false);
}

void TDBAdminConfigForm::StoragesChangedAfterEdit(bool iCheckNesting)
{
    fDBAccess->InvalidateConfigCache({ccpStorages});
    fStoragesTreeView->Reload(true);
    fStoragesChanged = true;
    if (!iCheckNesting)
        return;
    QStringList locations;
    for (int row = 0; row < fStoragesTreeView->RowCount(); ++row)
        if (IPersistentObject* storage = fStoragesTreeView->GetObject(row))
            locations.append(storage->FindString(QStringLiteral("DefaultLocation"), QString()));
    const QStringList records = NestedStorageRecords(locations);
    if (records.isEmpty())
        return;
    const QString text = Tr("There are one or more storages that are a subdirectoy of another storage:") +
                         QStringLiteral("\n\n") + records.join(u'\n') + QStringLiteral("\n\n") +
                         Tr("This will lead to unexpected errors and should generally be avoided. All subdirectories "
                            "within a storage will be managed recursively by default, so it is not necessary to add "
                            "them individually.");
    if (ShowWarning)
        ShowWarning(text);
    else
        QMessageBox::warning(this, Tr("Warning"), text, QMessageBox::Ok);
}

QStringList TDBAdminConfigForm::NestedStorageRecords(const QStringList& iLocations)
{
    QStringList records;
    for (int i = 0; i < iLocations.size(); ++i) {
        if (iLocations[i].isEmpty())
            continue;
        const QString first = WithDelimiter(iLocations[i]);
        for (int j = i + 1; j < iLocations.size(); ++j) {
            if (iLocations[j].isEmpty())
                continue;
            const QString second = WithDelimiter(iLocations[j]);
            if (second.startsWith(first, Qt::CaseInsensitive))
                records.append(second + QStringLiteral(" <-> ") + first);
            else if (first.startsWith(second, Qt::CaseInsensitive))
                records.append(first + QStringLiteral(" <-> ") + second);
        }
    }
    return records;
}

// Stations ------------------------------------------------------------------

void TDBAdminConfigForm::UpdateStationButtons()
{
    const bool focused = vstStations->currentRow() >= 0;
    btnStationRemove->setEnabled(focused && vstStations->rowCount() > 1);
    btnStationRename->setEnabled(focused);
}

void TDBAdminConfigForm::AddStation()
{
    const TRef<IPersistentObject> body = CreatePersistentObject();
    body->SetString(QStringLiteral("Name"), Tr("New station"));
    const TRef<IPersistentObject> reply = Query<IPersistentObject>(fDBAccess->ProcessRequestForStation(
        QStringLiteral("POST"), QStringLiteral("/stations"), fStation, nullptr, body.Get(), nullptr));
    if (!reply)
        return;
    fLoadingGrid = true;
    const int row = vstStations->rowCount();
    vstStations->insertRow(row);
    auto* id = new QTableWidgetItem(reply->FindString(QStringLiteral("ID"), QString()));
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    vstStations->setItem(row, 0, id);
    vstStations->setItem(row, 1, new QTableWidgetItem(reply->FindString(QStringLiteral("Name"), QString())));
    fLoadingGrid = false;
    fStationsChanged = true;
    vstStations->setCurrentCell(row, 1);
    RenameStation();
}

void TDBAdminConfigForm::RenameStation()
{
    const int row = vstStations->currentRow();
    if (row < 0)
        return;
    QTableWidgetItem* name = vstStations->item(row, 1);
    vstStations->setCurrentItem(name);
    vstStations->editItem(name);
}

void TDBAdminConfigForm::StationCellChanged(int iRow, int iColumn)
{
    if (fLoadingGrid || iColumn != 1)
        return;
    QTableWidgetItem* item = vstStations->item(iRow, 1);
    const QString id = vstStations->item(iRow, 0)->text();
    const QString newName = item->text();
    if (newName == item->data(Qt::UserRole).toString() && item->data(Qt::UserRole).isValid())
        return;
    QString oldName;
    for (const TDBStationInfo& station : fDBAccess->GetStations())
        if (station.ID == id)
            oldName = station.Name;
    item->setData(Qt::UserRole, newName);
    if (newName == oldName)
        return;
    const TRef<IPersistentObject> body = CreatePersistentObject();
    body->SetString(QStringLiteral("Name"), newName);
    fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), StationPath(id), fStation, nullptr, body.Get(), nullptr);
    fDBAccess->InvalidateConfigCache({ccpStations});
    fStationsChanged = true;
}

void TDBAdminConfigForm::RemoveStation()
{
    const int row = vstStations->currentRow();
    if (row < 0 || vstStations->rowCount() <= 1)
        return;
    const QString id = vstStations->item(row, 0)->text();
    const QString name = vstStations->item(row, 1)->text();
    if (id == fDBAccess->GetDefaultStation() || id == fStation) {
        if (ShowError)
            ShowError(Tr("You cannot remove the station that is currently active."));
        else
            QMessageBox::critical(this, windowTitle(), Tr("You cannot remove the station that is currently active."));
        return;
    }
    if (!Ask(Tr("Do you really want to remove the station \"%1\"? This cannot be undone.").arg(name)))
        return;
    if (!Ask(Tr("All data related to the station \"%1\" will be removed, including playlists, playlist history and "
                "hour template assignments. Do you really want to continue?")
                 .arg(name)))
        return;
    fDBAccess->ProcessRequestForStation(QStringLiteral("DELETE"), StationPath(id), fStation, nullptr, nullptr, nullptr);
    fDBAccess->InvalidateConfigCache({ccpStations});
    fLoadingGrid = true;
    vstStations->removeRow(row);
    fLoadingGrid = false;
    fStationsChanged = true;
    UpdateStationButtons();
    Inform(Tr("The station \"%1\" was removed successfully. You should restart the software immediately for the "
              "changes to take effect.")
               .arg(name));
}

// Artist groups -------------------------------------------------------------

void TDBAdminConfigForm::ShowArtistGroups()
{
    vstArtistGroups->clear();
    for (int i = 0; i < fArtistGroups->GetCount(); ++i) {
        const TRef<IPersistentArray> group = Query<IPersistentArray>(fArtistGroups->GetItem(i));
        vstArtistGroups->addItem(TDBAdminArtistListEditForm::Lines(group.Get()).join(QStringLiteral(", ")));
    }
}

void TDBAdminConfigForm::AddArtistGroup()
{
    const TRef<IPersistentArray> group = CreatePersistentArray();
    TDBAdminArtistGroupEditForm form(this, group.Get());
    if (Run(form) != QDialog::Accepted)
        return;
    fArtistGroups->Add(TRef<IPersistentStorage>(group.Get()));
    ShowArtistGroups();
}

void TDBAdminConfigForm::EditArtistGroup()
{
    const int row = vstArtistGroups->currentRow();
    if (row < 0 || row >= fArtistGroups->GetCount())
        return;
    TRef<IPersistentArray> group = Query<IPersistentArray>(fArtistGroups->GetItem(row));
    if (!group)
        return;
    TDBAdminArtistGroupEditForm form(this, group.Get());
    if (Run(form) != QDialog::Accepted)
        return;
    ShowArtistGroups();
    vstArtistGroups->setCurrentRow(row);
}

void TDBAdminConfigForm::DeleteArtistGroup()
{
    const int row = vstArtistGroups->currentRow();
    if (row < 0 || row >= fArtistGroups->GetCount())
        return;
    if (!Ask(Tr("Delete selected artist group?")))
        return;
    fArtistGroups->Delete(row);
    ShowArtistGroups();
}

void TDBAdminConfigForm::EditArtistSeparators()
{
    TDBAdminArtistSeparatorsEditForm form(this, fArtistSeparators.Get());
    Run(form);
}

// Import settings -----------------------------------------------------------

void TDBAdminConfigForm::EditImportSettings(IDBImportSettings* iSettings)
{
    TBaseConfigForm::AutoRunForExistingObject(this, Instance(), iSettings, fDialogContext.Get());
}

void TDBAdminConfigForm::EditGlobalImportSettings()
{
    EditImportSettings(fGlobalImportSettings.Get());
}

void TDBAdminConfigForm::EditStationImportSettings()
{
    EditImportSettings(fStationImportSettings.Get());
}

// OK ------------------------------------------------------------------------

bool TDBAdminConfigForm::SaveToDatabase()
{
    fRestartNeeded = false;
    // A running edit ends with its value.
    for (QTableWidget* grid : {vstStations, vstSubPlaylists})
        for (QWidget* editor : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(grid, "closeEditor", Q_ARG(QWidget*, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }

    if (fSubPlaylistsChanged) {
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        int firstUnnamed = -1;
        for (int i = 0; i < cSubPlaylistCount; ++i) {
            if (fSubPlaylistNames[i].isEmpty()) {
                if (firstUnnamed < 0)
                    firstUnnamed = i;
                continue;
            }
            if (firstUnnamed >= 0) {
                fPages->setCurrentIndex(2);
                vstSubPlaylists->setFocus();
                const QString message = Tr("You must specify a name for sub-playlist %1").arg(firstUnnamed);
                if (ShowError)
                    ShowError(message);
                else
                    QMessageBox::critical(this, windowTitle(), message);
                return false;
            }
            const TRef<IPersistentObject> row = rows->AddObject();
            row->SetNumber(QStringLiteral("ID"), i);
            row->SetString(QStringLiteral("Name"), fSubPlaylistNames[i]);
            row->SetString(QStringLiteral("Group"), fSubPlaylistGroupNames[i]);
            row->SetNumber(QStringLiteral("TargetDuration"), fSubPlaylistDurations[i]);
        }
        fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/subplaylists"), fStation, nullptr,
                                            rows.Get(), nullptr);
    }

    const TRef<IConfigValues> scheduler = fConfig->CloneValues();
    scheduler->Clear();
    fSchedulerSettingsForm->GetSettings().Save(scheduler.Get());
    for (int i = 0; i < scheduler->GetCount(); ++i)
        fDBAccess->SetConfigValue(scheduler->GetName(i), scheduler->GetValueFromIndex(i));
    const auto onOff = [](bool iValue) { return iValue ? QStringLiteral("on") : QStringLiteral("off"); };
    fDBAccess->SetConfigValue(QStringLiteral("RecursiveOpenerCloser"),
                              onOff(clbOptions->count() > 0 && clbOptions->item(0)->checkState() == Qt::Checked));

    const QString standard = fStandardAttributes->GetXML(false);
    if (standard != fOrigStandardAttributesXML) {
        fDBAccess->SetConfigValue(QStringLiteral("StandardAttributes"), standard);
        fOrigStandardAttributesXML = standard;
        fRestartNeeded = true;
    }
    const QString playlist = fPlaylistAttributes->GetXML(false);
    if (playlist != fOrigPlaylistAttributesXML) {
        fDBAccess->SetConfigValue(QStringLiteral("PlaylistAttributes"), playlist);
        fOrigPlaylistAttributesXML = playlist;
        fRestartNeeded = true;
    }

    const std::pair<QString, QString> database[] = {
        {QStringLiteral("ArchivedFilenamesAttribute"), cbArchivedFilenamesAttribute->currentText()},
        {QStringLiteral("WeekReference"), dtpWeekReference->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("FirstDayOfWeek"), QString::number(cbFirstDayOfWeek->currentIndex() + 1)},
        {QStringLiteral("AlternativeArtistsAttribute"), edAlternativeArtistsAttribute->text()},
        {QStringLiteral("AlternativeTitlesAttribute"), edAlternativeTitlesAttribute->text()},
        {QStringLiteral("OpenerAttribute"), edOpenerAttribute->text()},
        {QStringLiteral("CloserAttribute"), edCloserAttribute->text()},
        {QStringLiteral("ArtistGroups"), fArtistGroups->AsJSon(false, false)},
        {QStringLiteral("ArtistSeparators"), fArtistSeparators->AsJSon(false, false)},
        {QStringLiteral("AutoCreateErrorItem"), onOff(cbAutoCreateErrorItem->isChecked())},
        {QStringLiteral("AutoCreateErrorItemFolder"), fAutoCreateErrorItemFolder},
    };
    for (const auto& [key, value] : database)
        fDBAccess->SetConfigValue(key, value);
    const TRef<IConfigValues> globalImport = fGlobalImportSettings->GetConfig();
    for (int i = 0; i < globalImport->GetCount(); ++i)
        fDBAccess->SetConfigValue(cImportPrefix + globalImport->GetName(i), globalImport->GetValueFromIndex(i));

    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("OpenerAttribute"), edStationOpenerAttribute->text());
    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("CloserAttribute"), edStationCloserAttribute->text());
    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("ImportSettingsOverride"),
                                     onOff(cbImportSettingsOverride->isChecked()));
    const TRef<IConfigValues> stationImport = fStationImportSettings->GetConfig();
    for (int i = 0; i < stationImport->GetCount(); ++i)
        fDBAccess->SetStationConfigValue(fStation, cImportPrefix + stationImport->GetName(i),
                                         stationImport->GetValueFromIndex(i));
    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("VoiceTrackImportFolder"), fVoiceTrackImportFolder);

    fDBAccess->SetConfigValue(QStringLiteral("AutoMixRules"), fAutoMixRules->Save(0)->AsJSon(false, false));
    fDBAccess->SetStationConfigValue(fStation, QStringLiteral("AutoMixRules"),
                                     fStationAutoMixRules->Save(0)->AsJSon(false, false));

    if (fSubPlaylistsChanged || fStationsChanged || fStoragesChanged)
        fRestartNeeded = true;
    return true;
}

void TDBAdminConfigForm::accept()
{
    try {
        if (!SaveToDatabase())
            return;
    } catch (const std::exception& error) {
        if (ShowError)
            ShowError(MessageOf(error));
        else
            QMessageBox::critical(this, windowTitle(), MessageOf(error));
        return;
    }
    if (fRestartNeeded)
        Inform(Tr("You must restart all running %1 instances for the changes to take effect.")
                   .arg(Instance() ? Instance()->GetProductName() : QString()));
    TBaseDBAccessForm::accept();
}

bool EditDBConfiguration(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDBAccess,
                         const QString& iStation)
{
    std::unique_ptr<TDBAdminConfigForm> form;
    try {
        form = std::make_unique<TDBAdminConfigForm>(iOwner, iStation, iDBAccess, iContext, iInstance);
    } catch (const std::exception& error) {
        QMessageBox::critical(iOwner, Tr("Database Configuration"), MessageOf(error));
        return false;
    }
    return form->exec() == QDialog::Accepted;
}
