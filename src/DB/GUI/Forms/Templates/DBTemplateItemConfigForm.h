#pragma once

// "Edit Template Item": the dialog of one hour-template item. The base
// edits what every kind shares: estimated duration and overflow, timing,
// opener and closer, the region-container filler, the options, the
// weekday/hour restrictions and the title of replacement mode. The kinds'
// dialogs (DBTemplateItemKindForms.h) derive from it; the form registry
// picks the most specific one for an item.
//
// The dialog reads its record from the context value "DBTemplateData"
// (TEditDBTemplateData); without it the dialog is not made.
//
// GUI thread.

#include "DB/GUI/BaseDBTemplateItemConfigForm.h"
#include "Foundation/ValueFormats.h"
#include "GUI/BaseConfigForm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

// The record under "DBTemplateData" in iContext: a context without the key
// raises EListError, a value of another kind EIntfCastError "Invalid class
// typecast".
TEditDBTemplateData EditDBTemplateDataOf(IInterface* iContext);

// The weekday/hour restrictions of a template item: [day 0..6 = Monday ..
// Sunday][hour], true = the item may be used then, and the clicks of the
// restriction grid.
class TDBTemplateHourRestrictions
{
public:
    TDBTemplateHourRestrictions();

    // Every cell allowed, then the first 168 characters: "1" allowed,
    // anything else not.
    void Decode(const QString& iText);
    // 168 "0"/"1", day-major; empty when every cell is allowed.
    QString Encode() const;

    bool Allowed(int iDay, int iHour) const { return fHours[iDay][iHour]; }
    void SetAllowed(int iDay, int iHour, bool iValue) { fHours[iDay][iHour] = iValue; }

    // A day cell.
    void ToggleCell(int iDay, int iHour);
    // The hour column: with Shift only this hour on all days stays
    // allowed; without, the hour on all days is toggled as a whole.
    void ClickHour(int iHour, bool iShift);
    // A day's header: the whole day is toggled.
    void ClickDay(int iDay);
    // The header of the hour column: the whole grid is toggled.
    void ClickAll();

private:
    THourGrid fHours;
};

class TBaseDBTemplateItemConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseDBTemplateItemConfigForm, TBaseConfigForm)

public:
    // Picks the item for the item fields (ID in and out, the chosen item's
    // duration in seconds); true on OK. Default: "Select Item".
    using TSelectItem = std::function<bool(QString& ioID, double& oDuration)>;
    // Picks a folder; true on OK. Default: "Select Folder".
    using TSelectFolder = std::function<bool(QString& ioID)>;

    TBaseDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDBTemplateItemConfigForm() override;

    const TEditDBTemplateData& EditData() const { return fEditData; }
    IDBAccess* DBAccess() const { return fDBAccess.Get(); }
    void SetSelectItem(TSelectItem iValue) { fSelectItem = std::move(iValue); }
    void SetSelectFolder(TSelectFolder iValue) { fSelectFolder = std::move(iValue); }

    QTabWidget* Pages() const { return fPages; }
    QWidget* GeneralPage() const { return fGeneralPage; }
    QWidget* SettingsPage() const { return fSettingsPage; }
    QTimeEdit* DurationPicker() const { return dtpDuration; }
    QTimeEdit* ExtraDurationPicker() const { return dtpExtraDuration; }
    QCheckBox* InfiniteBox() const { return cbInfinite; }
    QComboBox* TimingBox() const { return cbTiming; }
    QTimeEdit* FixTimePicker() const { return dtpFixTime; }
    QCheckBox* BeforeTopOfHourBox() const { return cbBeforeTopOfHour; }
    QLineEdit* TimeFrameEdit() const { return edTimeFrame; }
    QGroupBox* OpenerCloserGroup() const { return gbOpenerCloser; }
    QLineEdit* OpenerEdit() const { return edOpener; }
    QLineEdit* CloserEdit() const { return edCloser; }
    QListWidget* OptionsList() const { return clbOptions; }
    QLineEdit* FillerItemEdit() const { return edFillerItem; }
    QLineEdit* FillerFolderEdit() const { return edFillerFolder; }
    QTableWidget* RestrictionGrid() const { return sgRestrictions; }
    QLineEdit* ReplaceTitleEdit() const { return edReplaceTitle; }
    TDBTemplateHourRestrictions& Restrictions() { return fRestrictionHours; }

    // The grid's clicks (what the mouse does on it).
    void RestrictionCellClicked(int iRow, int iColumn, bool iShift);
    void RestrictionHeaderClicked(int iColumn);

    // The item field clicks: "Select Item" / "Select Folder" and the result shown.
    void SelectOpener();
    void SelectCloser();
    void SelectFillerItem();
    void SelectFillerFolder();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

    // An item field on iParent's layout that opens "Select Item" on a
    // click and is cleared by its clear button.
    QLineEdit* NewItemEdit(QWidget* iParent, QString& ioID, const char* iName);
    // Runs the item picker on ioID; shows the result in iEdit.
    bool RunSelectItem(QString& ioID, QLineEdit* iEdit, double* oDuration = nullptr);
    bool RunSelectFolder(QString& ioID);
    // The folder's name in the record's folder tree (empty when unknown).
    QString FolderName(const QString& iID) const;
    // A page of the tab set at iIndex (-1: at the end).
    QWidget* AddPage(const QString& iCaption, int iIndex = -1);

    TEditDBTemplateData fEditData;
    TRef<IDBAccess> fDBAccess;

private:
    void BuildControls();
    void UpdateTimingControls();
    void UpdateRestrictionGrid();

    TSelectItem fSelectItem;
    TSelectFolder fSelectFolder;
    QString fOpenerID;
    QString fCloserID;
    QString fRegionContainerFillerItem;
    QString fRegionContainerFillerFolder;
    TDBTemplateHourRestrictions fRestrictionHours;

    QTabWidget* fPages = nullptr;
    QWidget* fGeneralPage = nullptr;
    QWidget* fSettingsPage = nullptr;
    QTimeEdit* dtpDuration = nullptr;
    QTimeEdit* dtpExtraDuration = nullptr;
    QCheckBox* cbInfinite = nullptr;
    QComboBox* cbTiming = nullptr;
    QTimeEdit* dtpFixTime = nullptr;
    QCheckBox* cbBeforeTopOfHour = nullptr;
    QLineEdit* edTimeFrame = nullptr;
    QGroupBox* gbOpenerCloser = nullptr;
    QLineEdit* edOpener = nullptr;
    QLineEdit* edCloser = nullptr;
    QListWidget* clbOptions = nullptr;
    QLineEdit* edFillerItem = nullptr;
    QLineEdit* edFillerFolder = nullptr;
    QPushButton* btnFillerFolder = nullptr;
    QTableWidget* sgRestrictions = nullptr;
    QLineEdit* edReplaceTitle = nullptr;
};

// Connects a click on a read-only field (iEdit) to iAction.
void OnEditClicked(QLineEdit* iEdit, std::function<void()> iAction);
// DisplayItemInEdit when there is a library, else the bare ID.
void ShowItemInEdit(IDBAccess* iAccess, QLineEdit* iEdit, const QString& iID);
// Seconds as a time of day of a picker and back (whole seconds, below 24 hours).
void SetPickerSeconds(QTimeEdit* iPicker, double iSeconds);
double PickerSeconds(const QTimeEdit* iPicker);
