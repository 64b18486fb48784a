#pragma once

// The dialog of one Nexus connection: server access, audio folders, the
// primary (or child) station and the optional enterprise master, and the
// mapping of the program's fields, attributes and cue markers to the
// server's field numbers, with the server's stations and field lists
// looked up live through a temporary connection built from the dialog's
// current, unsaved values. Passwords are edited masked.
//
// It works on copies of the station configurations and cue formats; a
// field list fetched for a station is kept until the server access
// settings change. GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "modules/Nexus/NexusIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QTableWidget>

#include <array>

class QAction;

// A station drop-down that refills itself each time it opens.
class TNexusStationComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void AboutToShowPopup();
};

class TNexusBackendSettingsConfigForm : public TBaseConfigForm
{
    Q_OBJECT
    KV_CLASS(TNexusBackendSettingsConfigForm, TBaseConfigForm)

public:
    using TFieldList = QList<QPair<int, QString>>;
    static constexpr int cAttributeRows = 256;
    enum TTable
    {
        tSystem,
        tAttributes,
        tCueMarkers
    };

    TNexusBackendSettingsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNexusBackendSettingsConfigForm() override;

    // Refills station drop-down iStation (0 primary, 1 master) from the
    // server; raises what the request raised (the drop-down stays empty).
    void RefreshStations(int iStation);
    // The server's field list of the station, fetched once; empty for an
    // empty ID or a failed request.
    TFieldList FieldList(const QString& iStationID);
    // The text of a field-number cell of the station.
    QString FieldCellText(int iStation, int iFieldID);

    QTableWidget* Table(TTable iTable) const { return fTables[iTable]; }
    QComboBox* StationComboBox(int iStation) const { return fStationBoxes[iStation]; }
    QLineEdit* URLEdit() const { return edURL; }
    QAction* CopyFieldsAction() const { return fCopyFields; }
    // The working copy of a station's configuration.
    const TNexusStationConfig& StationConfig(int iStation) const { return fStations[iStation]; }
    // Sets a field number of a cell as the field editor does.
    void SetFieldNumber(TTable iTable, int iRow, int iStation, int iFieldID);
    void CopyFieldsFromChildToEnterprise();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void BuildGeneralPage(QWidget* iPage);
    void BuildMappingPage(QWidget* iPage);
    QTableWidget* NewTable(QWidget* iParent, int iRows, int iColumns);
    // Shows the copies in the three tables.
    void Repaint();
    // The column headers, the master column's visibility and the menu item.
    void UpdateEnterpriseColumns();
    int* FieldSlot(TTable iTable, int iRow, int iStation);
    void OpenFieldEditor(QTableWidget* iTable, int iRow, int iColumn);
    TRef<INexusBackendSettings> TemporaryConnection();
    void ClearFieldListCache();

    QLineEdit* edURL = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edNexusUser = nullptr;
    QLineEdit* edNexusPassword = nullptr;
    QLineEdit* edAlias = nullptr;
    QLineEdit* edAudioPath = nullptr;
    QLineEdit* edCacheAudioPath = nullptr;
    QCheckBox* cbAbsoluteFilenames = nullptr;
    std::array<TNexusStationComboBox*, 2> fStationBoxes{};
    std::array<QTableWidget*, 3> fTables{};
    QAction* fCopyFields = nullptr;

    std::array<TNexusStationConfig, 2> fStations;
    TCuePositionFormats fCuePositionFormats;
    // Name and one field number per station.
    struct TAttributeRow
    {
        QString Name;
        std::array<int, 2> Fields{};
    };
    std::array<TAttributeRow, cAttributeRows> fAttributes;
    QHash<QString, TFieldList> fFieldListCache;
    bool fRepainting = false;
};
