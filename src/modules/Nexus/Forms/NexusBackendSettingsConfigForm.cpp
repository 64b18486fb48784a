/*
 * Edits one Nexus connection: server, accounts and folders in linked controls, and the mapping to
 * station field numbers in three tables. Loading copies the mapping into working arrays; edits
 * change the arrays, and Repaint writes them back to the cells while fRepainting silences the
 * handlers this sets off. Saving rebuilds the station configurations from the arrays and the
 * station boxes. Field names are fetched from the server over a temporary connection made from the
 * form's present contents, and are cached per station until the connection data changes.
 */
#include "modules/Nexus/Forms/NexusBackendSettingsConfigForm.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusBackendSettings.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The controls listed here are tied to settings properties by name. The station boxes and the
// mapping tables are not, so DoLoad and DoSave carry them by hand.
KV_DEFINE_CLASS(TNexusBackendSettingsConfigForm, [](TClassInfoBuilder<TNexusBackendSettingsConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INexusBackendSettings::InterfaceID()));
    using F = TNexusBackendSettingsConfigForm;
    b.Field("edURL", &F::edURL, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
    b.Field("edUser", &F::edUser, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("edPassword", &F::edPassword, LinkToAttribute(QStringLiteral("Password"), QString(), 0));
    b.Field("edNexusUser", &F::edNexusUser, LinkToAttribute(QStringLiteral("NexusUser"), QString(), 0));
    b.Field("edNexusPassword", &F::edNexusPassword, LinkToAttribute(QStringLiteral("NexusPassword"), QString(), 0));
    b.Field("edAlias", &F::edAlias, LinkToAttribute(QStringLiteral("Alias"), QString(), 0));
    b.Field("edAudioPath", &F::edAudioPath, LinkToAttribute(QStringLiteral("AudioPath"), QString(), 0));
    b.Field("edCacheAudioPath", &F::edCacheAudioPath, LinkToAttribute(QStringLiteral("CacheAudioPath"), QString(), 0));
    b.Field("cbAbsoluteFilenames", &F::cbAbsoluteFilenames,
            LinkToAttribute(QStringLiteral("AbsoluteFilenames"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cNotSet = QStringLiteral("(not set)");

// The field editor of a number cell: "(not set)" and the station's fields,
// a pure selection list.
class TFieldEditDelegate final : public QStyledItemDelegate
{
public:
    TFieldEditDelegate(TNexusBackendSettingsConfigForm* iForm, TNexusBackendSettingsConfigForm::TTable iTable)
        : QStyledItemDelegate(iForm), fForm(iForm), fTable(iTable)
    {
    }

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem& iOption,
                          const QModelIndex& iIndex) const override
    {
        // Columns 1 and 2 hold the field numbers of stations 0 and 1. The name column and the
        // format column of the cue table keep the ordinary text editor.
        if (iIndex.column() == 0 || iIndex.column() > 2)
            return QStyledItemDelegate::createEditor(iParent, iOption, iIndex);
        auto* box = new QComboBox(iParent);
        box->setEditable(false);
        const int station = iIndex.column() - 1;
        const TNexusBackendSettingsConfigForm::TFieldList fields =
            fForm->FieldList(fForm->StationConfig(station).ID);
        // 0 is the number of an unmapped field throughout the form: FieldCellText shows it as an
        // empty cell and DoSave leaves out attributes that have it.
        box->addItem(cNotSet, 0);
        for (const auto& [id, name] : fields)
            box->addItem(QStringLiteral("%1 - %2").arg(id).arg(name), id);
        // Repaint keeps the bare number in the user role, so the shown text, such as "12 - Title",
        // need not be parsed.
        const int current = iIndex.data(Qt::UserRole).toInt();
        const int row = box->findData(current);
        box->setCurrentIndex(row < 0 ? 0 : row);
        const int table = fTable;
        const int tableRow = iIndex.row();
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the box stores nothing. A choice is stored at once, without waiting for the
        // editor to close.
        QObject::connect(box, &QComboBox::activated, fForm, [form = fForm, box, table, tableRow, station](int) {
            form->SetFieldNumber(TNexusBackendSettingsConfigForm::TTable(table), tableRow, station,
                                 box->currentData().toInt());
        });
        return box;
    }
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        // createEditor has already picked the entry by number; the default would set the box from
        // the cell's text instead.
        if (qobject_cast<QComboBox*>(iEditor) && iIndex.column() >= 1 && iIndex.column() <= 2)
            return;
        QStyledItemDelegate::setEditorData(iEditor, iIndex);
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        auto* box = qobject_cast<QComboBox*>(iEditor);
        if (!box || iIndex.column() == 0 || iIndex.column() > 2) {
            QStyledItemDelegate::setModelData(iEditor, iModel, iIndex);
            return;
        }
        // The number goes into the form's working arrays and not into the model; the repaint that
        // follows updates the cell's text and user role together.
        fForm->SetFieldNumber(fTable, iIndex.row(), iIndex.column() - 1, box->currentData().toInt());
    }

private:
    TNexusBackendSettingsConfigForm* fForm;
    TNexusBackendSettingsConfigForm::TTable fTable;
};

} // namespace

// The signal goes out before the list opens, so a directly connected handler can fill the box in
// time for the popup to show the new entries.
void TNexusStationComboBox::showPopup()
{
    emit AboutToShowPopup();
    QComboBox::showPopup();
}

TNexusBackendSettingsConfigForm::TNexusBackendSettingsConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(main);
    layout->addWidget(tabs);
    auto* general = new QWidget(tabs);
    BuildGeneralPage(general);
    tabs->addTab(general, Tr("General"));
    auto* mapping = new QWidget(tabs);
    BuildMappingPage(mapping);
    tabs->addTab(mapping, Tr("Field Mapping"));
    // These six values decide which server answers and under which account, so a change to one of
    // them drops the cached field lists. That includes the empty lists kept after a failed
    // request, so correcting a password leads to a new attempt at the next repaint.
    for (QLineEdit* edit : {edURL, edUser, edPassword, edAlias, edNexusUser, edNexusPassword})
        connect(edit, &QLineEdit::textChanged, this, [this] { ClearFieldListCache(); });
}

TNexusBackendSettingsConfigForm::~TNexusBackendSettingsConfigForm() = default;

void TNexusBackendSettingsConfigForm::BuildGeneralPage(QWidget* iPage)
{
    auto* form = new QFormLayout(iPage);
    edURL = new QLineEdit(iPage);
    form->addRow(Tr("URL:"), edURL);
    // Builds a row of two edits, the second with hidden input, and stores them in the members
    // passed by reference.
    const auto pair = [&](QLineEdit*& oFirst, QLineEdit*& oSecond, const QString& iCaption) {
        auto* row = new QWidget(iPage);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        oFirst = new QLineEdit(row);
        oSecond = new QLineEdit(row);
        oSecond->setEchoMode(QLineEdit::Password);
        rowLayout->addWidget(oFirst);
        rowLayout->addWidget(oSecond);
        form->addRow(iCaption, row);
    };
    pair(edUser, edPassword, Tr("HTTP user/password:"));
    pair(edNexusUser, edNexusPassword, Tr("Nexus user/password:"));
    edAlias = new QLineEdit(iPage);
    form->addRow(Tr("Alias:"), edAlias);
    const auto folder = [&](QLineEdit*& oEdit, const QString& iCaption, const QString& iTitle) {
        auto* row = new QWidget(iPage);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        oEdit = new QLineEdit(row);
        auto* button = new QPushButton(QStringLiteral("..."), row);
        // The click comes long after this helper has returned, so the handler captures the edit's
        // pointer and the title by value.
        QLineEdit* edit = oEdit;
        connect(button, &QPushButton::clicked, this, [this, edit, iTitle] {
            const QString chosen = QFileDialog::getExistingDirectory(this, iTitle, edit->text());
            if (!chosen.isEmpty())
                edit->setText(chosen);
        });
        rowLayout->addWidget(oEdit);
        rowLayout->addWidget(button);
        form->addRow(iCaption, row);
    };
    folder(edAudioPath, Tr("Audio folder:"), Tr("Audio path"));
    folder(edCacheAudioPath, Tr("Cache folder:"), Tr("Cache audio path"));
    cbAbsoluteFilenames = new QCheckBox(Tr("Store absolute filenames in MusicMaster database"), iPage);
    form->addRow(QString(), cbAbsoluteFilenames);
    for (int station = 0; station < 2; ++station) {
        auto* box = new TNexusStationComboBox(iPage);
        // Editable, so a station ID can be typed in when the server cannot be reached.
        box->setEditable(true);
        fStationBoxes[station] = box;
        connect(box, &TNexusStationComboBox::AboutToShowPopup, this, [this, station] {
            // An exception must not pass through Qt's signal delivery. The user has asked for the
            // list here, so a failure is reported, unlike in FieldList, which stays silent. The
            // popup opens afterwards in either case.
            try {
                RefreshStations(station);
            } catch (const Exception& e) {
                QMessageBox::critical(this, windowTitle(), e.Message());
            }
        });
        // Runs for typed and for chosen text. The columns are updated before the cells because the
        // second station's ID decides whether the enterprise column is shown.
        connect(box, &QComboBox::currentTextChanged, this, [this, station](const QString& iText) {
            fStations[station].ID = iText;
            UpdateEnterpriseColumns();
            Repaint();
        });
    }
    form->addRow(Tr("Primary/Child:"), fStationBoxes[0]);
    auto* master = new QWidget(iPage);
    auto* masterLayout = new QHBoxLayout(master);
    masterLayout->setContentsMargins(0, 0, 0, 0);
    masterLayout->addWidget(fStationBoxes[1]);
    masterLayout->addWidget(new QLabel(Tr("(leave empty for non-enterprise setups)"), master));
    form->addRow(Tr("Enterprise Master:"), master);
}

QTableWidget* TNexusBackendSettingsConfigForm::NewTable(QWidget* iParent, int iRows, int iColumns)
{
    auto* table = new QTableWidget(iRows, iColumns, iParent);
    table->verticalHeader()->hide();
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addAction(fCopyFields);
    return table;
}

void TNexusBackendSettingsConfigForm::BuildMappingPage(QWidget* iPage)
{
    // Must exist before the tables, since NewTable adds it to each table's context menu. As the
    // tables share one action, enabling or disabling it once covers them all.
    fCopyFields = new QAction(Tr("Copy Fields from Child to Enterprise"), this);
    connect(fCopyFields, &QAction::triggered, this, [this] { CopyFieldsFromChildToEnterprise(); });
    auto* layout = new QVBoxLayout(iPage);
    auto* pages = new QTabWidget(iPage);
    layout->addWidget(pages);
    // Column 0 names the row and columns 1 and 2 belong to the two stations; the cue marker table
    // has a fourth column for the format.
    fTables[tSystem] = NewTable(pages, cNexusFixedFieldCount, 3);
    fTables[tAttributes] = NewTable(pages, cAttributeRows, 3);
    fTables[tCueMarkers] = NewTable(pages, cCuePositionCount, 4);
    pages->addTab(fTables[tSystem], Tr("System"));
    pages->addTab(fTables[tAttributes], Tr("Attributes"));
    pages->addTab(fTables[tCueMarkers], Tr("Cue Markers"));
    for (int t = tSystem; t <= tCueMarkers; ++t) {
        QTableWidget* table = fTables[t];
        // A view does not take ownership of its delegate; the delegate is a child of the form and
        // is freed with it.
        table->setItemDelegate(new TFieldEditDelegate(this, TTable(t)));
        // The editor opens on the focused cell as the focus moves, once the move is done.
        connect(table, &QTableWidget::currentCellChanged, this, [this, table](int iRow, int iColumn) {
            QTimer::singleShot(0, this, [this, table, iRow, iColumn] { OpenFieldEditor(table, iRow, iColumn); });
        });
        // Takes over typed texts: attribute names and cue formats. Changes in the number columns
        // are passed over, because SetFieldNumber stores those.
        connect(table, &QTableWidget::cellChanged, this, [this, t, table](int iRow, int iColumn) {
            // Repaint sets texts and roles cell by cell, and each change can raise this signal;
            // those values came from the arrays and must not be read back.
            if (fRepainting)
                return;
            const QString text = table->item(iRow, iColumn)->text();
            if (t == tAttributes && iColumn == 0)
                fAttributes[iRow].Name = text;
            else if (t == tCueMarkers && iColumn == 3)
                fCuePositionFormats[iRow] = text;
        });
    }
}

void TNexusBackendSettingsConfigForm::OpenFieldEditor(QTableWidget* iTable, int iRow, int iColumn)
{
    // Runs from a timer, after the focus has moved: the indexes are -1 when no cell is current,
    // and the table's tab may have been left meanwhile.
    if (iRow < 0 || iColumn < 0 || !iTable->isVisible())
        return;
    if (QTableWidgetItem* item = iTable->item(iRow, iColumn); item && (item->flags() & Qt::ItemIsEditable))
        iTable->editItem(item);
}

// Finds the working value behind a number cell. Attributes are indexed by row first, the other
// tables by station first: row 2 of station 1 is fAttributes[2].Fields[1] in the attribute table
// but fStations[1].FixedFields[2] in the system table. Row and station are not checked, so callers
// must pass valid ones.
int* TNexusBackendSettingsConfigForm::FieldSlot(TTable iTable, int iRow, int iStation)
{
    switch (iTable) {
    case tSystem:
        return &fStations[iStation].FixedFields[iRow];
    case tCueMarkers:
        return &fStations[iStation].CuePositionFields[iRow];
    case tAttributes:
    default:
        return &fAttributes[iRow].Fields[iStation];
    }
}

void TNexusBackendSettingsConfigForm::SetFieldNumber(TTable iTable, int iRow, int iStation, int iFieldID)
{
    *FieldSlot(iTable, iRow, iStation) = iFieldID;
    Repaint();
}

// With field 12 listed as Title the cell reads "12 - Title"; if the station's list lacks it or
// could not be fetched, it reads "12", so the mapping stays visible. The first call for a station
// can send a request to the server.
QString TNexusBackendSettingsConfigForm::FieldCellText(int iStation, int iFieldID)
{
    if (iFieldID == 0)
        return {};
    for (const auto& [id, name] : FieldList(fStations[iStation].ID))
        if (id == iFieldID)
            return QStringLiteral("%1 - %2").arg(iFieldID).arg(name);
    return QString::number(iFieldID);
}

// Puts the form's present contents into a new settings object, so the server is asked with values
// not yet saved and the edited object stays untouched.
TRef<INexusBackendSettings> TNexusBackendSettingsConfigForm::TemporaryConnection()
{
    const TRef<TNexusBackendSettings> settings = MakeInstanceObject<TNexusBackendSettings>(Instance());
    Save(settings.Get());
    return settings;
}

void TNexusBackendSettingsConfigForm::ClearFieldListCache()
{
    fFieldListCache.clear();
}

TNexusBackendSettingsConfigForm::TFieldList TNexusBackendSettingsConfigForm::FieldList(const QString& iStationID)
{
    if (iStationID.isEmpty())
        return {};
    // An empty list found in the cache counts as an answer. A server that failed is therefore not
    // asked again for this station until the cache is cleared, which matters because Repaint calls
    // this for each mapped cell.
    if (const auto cached = fFieldListCache.constFind(iStationID); cached != fFieldListCache.cend())
        return *cached;
    TFieldList fields;
    try {
        const TRef<INexusBackendSettings> connection = TemporaryConnection();
        TNexusBackend backend(Instance(), connection.Get());
        const TNexusReply reply =
            backend.PerformRequest(backend.PrepareRequestForStationID(QStringLiteral("getFieldList"), iStationID), false);
        const TRef<ISXMLNodeList> nodes = reply.Contents->SelectNodes(QStringLiteral("fields/field"));
        for (int i = 0; i < nodes->GetCount(); ++i) {
            const TRef<ISXMLNode> node = nodes->GetItem(i);
            bool ok = false;
            const int id = node->GetAttribute(QStringLiteral("id")).toInt(&ok);
            fields.append({ok ? id : 0, node->GetAttribute(QStringLiteral("name"))});
        }
    } catch (const Exception&) {
        // An unreachable server leaves the numbers bare; no message while painting.
        fields.clear();
    }
    // Stored before the repaint, whose cells ask for this same list and would otherwise send the
    // request again. The repaint brings the new names into the cells when an editor caused the
    // fetch; when Repaint itself did, fRepainting makes the nested call return at once.
    fFieldListCache.insert(iStationID, fields);
    Repaint();
    return fields;
}

void TNexusBackendSettingsConfigForm::RefreshStations(int iStation)
{
    TNexusStationComboBox* box = fStationBoxes[iStation];
    const QString current = box->currentText();
    // Clearing a box that holds text sends its handler an empty ID, and setEditText then sends the
    // old one back. The flag prevents a repaint with the empty ID in between.
    fRepainting = true;
    box->clear();
    box->setEditText(current);
    fRepainting = false;
    // Comes after the text is restored, because saving the form reads the station IDs from the
    // boxes.
    const TRef<INexusBackendSettings> connection = TemporaryConnection();
    TNexusBackend backend(Instance(), connection.Get());
    const TNexusReply reply = backend.PerformRequest(backend.PrepareRequest(QStringLiteral("getStations"), nstDefault), false);
    const TRef<ISXMLNodeList> ids = reply.Contents->SelectNodes(QStringLiteral("stations/station/id"));
    QStringList stations;
    for (int i = 0; i < ids->GetCount(); ++i)
        stations.append(ids->GetItem(i)->GetNodeText());
    // Adding entries to an empty box can select the first one; unblocked, its ID would reach the
    // handler as if the user had chosen it. The user's text is put back before the signals return.
    const QSignalBlocker blocker(box);
    box->addItems(stations);
    box->setEditText(current);
}

void TNexusBackendSettingsConfigForm::UpdateEnterpriseColumns()
{
    // The master's ID alone switches the enterprise setup on or off. Hiding the column does not
    // clear its numbers: they stay in fStations and fAttributes, and DoSave still writes them.
    const bool enterprise = !fStations[1].ID.isEmpty();
    for (QTableWidget* table : fTables) {
        QStringList headers{QStringLiteral("Kestrova"), enterprise ? Tr("Child") : QStringLiteral("MusicMaster"),
                            Tr("Enterprise")};
        if (table->columnCount() > 3)
            headers.append(Tr("Format"));
        table->setHorizontalHeaderLabels(headers);
        table->setColumnHidden(2, !enterprise);
    }
    fCopyFields->setEnabled(enterprise);
}

void TNexusBackendSettingsConfigForm::Repaint()
{
    // Stops nested calls, which come from FieldList while cells are being filled and from the
    // station boxes while their text is set by code.
    if (fRepainting)
        return;
    fRepainting = true;
    const auto setCell = [](QTableWidget* iTable, int iRow, int iColumn, const QString& iText, bool iEditable,
                            int iData) {
        // Items are created on the first pass and reused later, so a repaint does not replace the
        // item under the focus.
        QTableWidgetItem* item = iTable->item(iRow, iColumn);
        if (!item) {
            item = new QTableWidgetItem();
            iTable->setItem(iRow, iColumn, item);
        }
        item->setText(iText);
        item->setData(Qt::UserRole, iData);
        item->setFlags(iEditable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    };
    for (int row = 0; row < cNexusFixedFieldCount; ++row) {
        // The row number is the enumeration's ordinal and also the index into FixedFields, so the
        // rows keep the order of the enumeration.
        setCell(fTables[tSystem], row, 0, TEnum<TNexusFixedField>::ToCaption(TNexusFixedField(row)), false, 0);
        for (int station = 0; station < 2; ++station) {
            const int id = fStations[station].FixedFields[row];
            setCell(fTables[tSystem], row, station + 1, FieldCellText(station, id), true, id);
        }
    }
    for (int row = 0; row < cAttributeRows; ++row) {
        setCell(fTables[tAttributes], row, 0, fAttributes[row].Name, true, 0);
        for (int station = 0; station < 2; ++station) {
            const int id = fAttributes[row].Fields[station];
            setCell(fTables[tAttributes], row, station + 1, FieldCellText(station, id), true, id);
        }
    }
    for (int row = 0; row < cCuePositionCount; ++row) {
        // Here too the row is the ordinal, shared by CuePositionFields and fCuePositionFormats.
        setCell(fTables[tCueMarkers], row, 0, TEnum<TCuePositionType>::ToCaption(TCuePositionType(row)), false, 0);
        for (int station = 0; station < 2; ++station) {
            const int id = fStations[station].CuePositionFields[row];
            setCell(fTables[tCueMarkers], row, station + 1, FieldCellText(station, id), true, id);
        }
        setCell(fTables[tCueMarkers], row, 3, fCuePositionFormats[row], true, 0);
    }
    fRepainting = false;
}

// Overwrites the enterprise numbers, zeros included. Attribute names and cue formats need no copy,
// since both stations share them.
void TNexusBackendSettingsConfigForm::CopyFieldsFromChildToEnterprise()
{
    fStations[1].FixedFields = fStations[0].FixedFields;
    fStations[1].CuePositionFields = fStations[0].CuePositionFields;
    for (TAttributeRow& row : fAttributes)
        row.Fields[1] = row.Fields[0];
    Repaint();
}

void TNexusBackendSettingsConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<INexusBackendSettings> settings = QueryForced<INexusBackendSettings>(iObject);
    fCuePositionFormats = settings->GetCuePositionFormats();
    // Index 0 is the default station and index 1 the master, in the arrays, the boxes and the
    // columns alike.
    fStations = {settings->GetStationConfig(nstDefault), settings->GetStationConfig(nstMaster)};
    fAttributes = {};
    int used = 0;
    // Merges both stations' attribute lists into rows by name. With A=5, B=6 in the first and B=9,
    // C=7 in the second, the rows become A (5, 0), B (6, 9) and C (0, 7). Unnamed entries are
    // skipped.
    for (int station = 0; station < 2; ++station)
        for (const TNexusAttributeField& field : fStations[station].AttributeFields) {
            if (field.Name.isEmpty())
                continue;
            int row = 0;
            while (row < used && fAttributes[row].Name != field.Name)
                ++row;
            if (row == used) {
                // With the table full a new name gets no row, but the loop goes on, because later
                // entries may belong to names that have one.
                if (used == cAttributeRows)
                    continue;
                fAttributes[used++].Name = field.Name;
            }
            fAttributes[row].Fields[station] = field.Field;
        }
    // Setting the texts runs the station handlers; the flag keeps them from repainting while the
    // second station is not yet set.
    fRepainting = true;
    for (int station = 0; station < 2; ++station)
        fStationBoxes[station]->setEditText(fStations[station].ID);
    fRepainting = false;
    fStations = {settings->GetStationConfig(nstDefault), settings->GetStationConfig(nstMaster)};
    // Emptied before the repaint, so that the names shown are fetched with the connection just
    // loaded.
    ClearFieldListCache();
    UpdateEnterpriseColumns();
    Repaint();
}

void TNexusBackendSettingsConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // An open cell editor hands its value over when it loses the focus.
    if (QWidget* focus = QApplication::focusWidget())
        for (QTableWidget* table : fTables)
            if (table->isAncestorOf(focus))
                focus->clearFocus();
    const TRef<INexusBackendSettings> settings = QueryForced<INexusBackendSettings>(iObject);
    // Works on copies that start from the loaded configurations, so the ID and the attribute list
    // can be rebuilt while the form's own state stays unchanged.
    std::array<TNexusStationConfig, 2> stations = fStations;
    for (int station = 0; station < 2; ++station) {
        stations[station].ID = fStationBoxes[station]->currentText();
        stations[station].AttributeFields.clear();
        // Splits the shared rows again: a row named Mood with the numbers 12 and 0 becomes an
        // entry for the default station and none for the master. Rows without a name are dropped.
        for (const TAttributeRow& row : fAttributes)
            if (!row.Name.isEmpty() && row.Fields[station] != 0)
                stations[station].AttributeFields.append({row.Name, row.Fields[station]});
    }
    // The formats belong to the connection as a whole, so they are written once and not per
    // station.
    settings->SetCuePositionFormats(fCuePositionFormats);
    settings->SetStationConfig(nstDefault, stations[0]);
    settings->SetStationConfig(nstMaster, stations[1]);
}
