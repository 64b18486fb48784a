#pragma once

// TDBAdminManageTemplatesForm ("Manage Templates"): the templates of the
// three kinds of one station (new, copy, delete, edit through their
// editors, stored at once) and their assignment to weekdays and hours per
// sub-playlist and condition, with the eight seasons. Assignments and
// seasons are kept in memory and written on OK, except the cells a delete
// clears: those are written with the delete, so that no stored assignment
// names a deleted template whatever the dialog ends with.
//
// Also the pieces other dialogs share: the 64 template colours and the
// weekday <-> column mapping of the grid.
//
// GUI thread.

#include "DB/DBTools.h"
#include "DB/GUI/DBTemplateAssignmentFile.h"
#include "DB/DBTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/PersistentStorage.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QVector>

#include <array>
#include <functional>

class IDBSchedulingTemplate;
class QAction;
class QDialog;
class QLabel;
class QListWidget;
class QMenu;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TEditDBSeasonConfigForm;
class TSelectItemForm;

inline constexpr int cTemplateColorCount = 64;

// "/templates/" and the kind's key in lower case.
QString TemplateKindPath(TDBTemplateKind iKind);
// Colour i: bytes 13, 14 and 15 of the MD5 digest of the decimal text of i.
QColor TemplateColor(int iIndex);
// Byte 0 of the MD5 digest of kind key + "-" + ID, AND 63.
int TemplateToColorIndex(TDBTemplateKind iKind, const QString& iID);
// The shared 16 x 16 icons of the 64 colours.
const QVector<QIcon>& TemplateColorIcons();


// The sorted-by-name form of a template list (case-sensitive ordinal).
QList<TRef<IPersistentObject>> SortTemplatesByName(const QList<TRef<IPersistentObject>>& iTemplates);
// GET "/templates/<kind>/items" for the station: the template objects.
QList<TRef<IPersistentObject>> ReadTemplateObjects(IDBAccess* iDatabase, const QString& iStation,
                                                   TDBTemplateKind iKind);
// GET "/templates/<kind>/assignment/<n>" into an assignment array.
TDBTemplateAssignmentArray ReadTemplateAssignment(IDBAccess* iDatabase, const QString& iStation,
                                                  TDBTemplateKind iKind, int iSubPlaylist);
void WriteTemplateAssignment(IDBAccess* iDatabase, const QString& iStation, TDBTemplateKind iKind, int iSubPlaylist,
                             const TDBTemplateAssignmentArray& iArray);
// The station's eight seasons from its configuration.
TDBSeasonConfigArray ReadStationSeasons(IDBAccess* iDatabase, const QString& iStation);

class TDBAdminManageTemplatesForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdminManageTemplatesForm, TBaseDBAccessForm)

public:
    // What the dialog asks and opens, replaceable by tests.
    struct THooks
    {
        std::function<bool(const QString& iQuestion)> AskYesNo;
        std::function<void(const QString& iMessage)> ShowMessage;
        // A file name to save (iSave) or open; empty for Cancel.
        std::function<QString(bool iSave)> AskFile;
        // Runs a template editor; default exec().
        std::function<int(QDialog& iEditor)> RunEditor;
        // Runs "Select Template"; default exec().
        std::function<int(TSelectItemForm& iForm)> RunSelectTemplate;
        // Runs "Configure Season"; default exec().
        std::function<int(TEditDBSeasonConfigForm& iForm)> RunSeason;
    };
    THooks Hooks;

    struct TTemplateKindInfo
    {
        QVector<TDBTemplateAssignmentArray> Assignment;
        QVector<bool> AssignmentChanged;
    };

    TDBAdminManageTemplatesForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDatabase,
                                IInterface* iContext, IInstanceData* iInstance);
    ~TDBAdminManageTemplatesForm() override;

    // State.
    TDBTemplateKind CurrentKind() const { return fKind; }
    int CurrentSubPlaylist() const { return fSubPlaylist; }
    TDBTemplateAssignmentCondition CurrentCondition() const { return fCondition; }
    int FirstDayOfWeek() const { return fFirstDayOfWeek; }
    const TTemplateKindInfo& KindInfo(TDBTemplateKind iKind) const { return fKinds[int(iKind)]; }
    const TDBSeasonConfigArray& Seasons() const { return fSeasons; }
    const QList<TRef<IPersistentObject>>& Templates() const { return fTemplates; }

    void SetKind(TDBTemplateKind iKind);
    void SetSubPlaylist(int iIndex);
    void SetCondition(TDBTemplateAssignmentCondition iCondition);
    // Focuses the template at iRow of the list.
    void FocusTemplate(int iRow);
    // Selects the grid cells of columns iFirstColumn..iLastColumn (1..7)
    // and hours iFirstHour..iLastHour.
    void SelectCells(int iFirstColumn, int iFirstHour, int iLastColumn, int iLastHour);
    // The template ID of the cell of column 1..7 and hour 0..23 as shown.
    QString CellID(int iColumn, int iHour) const;

    // The actions.
    void NewTemplate();
    void CopyTemplate();
    void DeleteTemplate();
    void EditFocusedTemplate();
    void SelectTemplate();
    void AssignToSelection(const QString& iID);
    void ImportAssignment();
    void ExportAssignment();
    bool ImportAssignmentFile(const QString& iFilename);
    void ExportAssignmentFile(const QString& iFilename);
    void EditSeason();
    // Writes the changed assignments and the seasons; closes with OK.
    void btnOkClick();

    // Parts for tests.
    QTabBar* KindTabs() const { return fKindTabs; }
    QTabBar* SubPlaylistTabs() const { return fSubPlaylistTabs; }
    QListWidget* TemplateList() const { return fTemplateList; }
    QTableWidget* Grid() const { return fGrid; }
    QTreeWidget* ConditionTree() const { return fConditions; }
    QMenu* GridMenu() const { return fGridMenu; }
    QAction* NewAction() const { return acTemplateNew; }
    QAction* CopyAction() const { return acTemplateCopy; }
    QAction* DeleteAction() const { return acTemplateDelete; }
    QAction* EditAction() const { return acTemplateEdit; }
    QAction* SelectTemplateAction() const { return acSelectTemplate; }
    QAction* ClearAction() const { return acClearAssignment; }
    QAction* ImportAction() const { return acImportAssignment; }
    QAction* ExportAction() const { return acExportAssignment; }
    QAction* ConditionsAction() const { return acConditions; }
    QAction* EditSeasonAction() const { return acEditSeason; }
    QLabel* InstructionLabel() const { return fInstruction; }

protected:
    void resizeEvent(QResizeEvent* iEvent) override;

private:
    void BuildConditionTree();
    void LoadKind();
    void RebuildAssignmentMenu();
    void RefreshGrid();
    void RefreshConditionTree();
    void UpdateActions();
    void ResizeGrid();
    void GridClicked(int iRow, int iColumn);
    TRef<IPersistentObject> FocusedTemplate() const;
    QString TemplatePath() const;
    // Opens the kind's editor; on OK oSaved is the edited template's object.
    bool EditTemplate(IPersistentObject* iObject, bool iIsNew, TRef<IPersistentObject>& oSaved);
    void AddTemplate(IPersistentObject* iObject);
    TDBTemplateAssignmentArray& CurrentArray();
    bool Ask(const QString& iQuestion);
    void Show(const QString& iMessage);
    bool IsManager() const;

    const QString fStation;
    std::array<TTemplateKindInfo, 3> fKinds;
    int fSubPlaylistCount = 0;
    TDBTemplateKind fKind = tkHour;
    int fSubPlaylist = 0;
    TDBTemplateAssignmentCondition fCondition = tacDefault;
    int fFirstDayOfWeek = 1;
    TDBSeasonConfigArray fSeasons{};
    QList<TRef<IPersistentObject>> fTemplates;
    QHash<QString, int> fTemplateRows; // template ID -> list row
    std::array<QTreeWidgetItem*, cDBTemplateAssignmentConditionCount> fConditionNodes{};
    bool fLoading = false;

    QTabBar* fKindTabs = nullptr;
    QListWidget* fTemplateList = nullptr;
    QTabBar* fSubPlaylistTabs = nullptr;
    QTableWidget* fGrid = nullptr;
    QTreeWidget* fConditions = nullptr;
    QMenu* fGridMenu = nullptr;
    QLabel* fInstruction = nullptr;
    QAction* acTemplateNew = nullptr;
    QAction* acTemplateCopy = nullptr;
    QAction* acTemplateDelete = nullptr;
    QAction* acTemplateEdit = nullptr;
    QAction* acSelectTemplate = nullptr;
    QAction* acClearAssignment = nullptr;
    QAction* acImportAssignment = nullptr;
    QAction* acExportAssignment = nullptr;
    QAction* acConditions = nullptr;
    QAction* acEditSeason = nullptr;
};
