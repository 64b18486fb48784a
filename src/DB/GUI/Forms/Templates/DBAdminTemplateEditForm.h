#pragma once

// The hour template editor:
// - TEditDBTemplateForm, the "Items" page: the item grid (TDBTemplateTreeView)
//   with "Add...", "Remove", "Configure", "Import" and "Export", and the
//   new-item buttons, one per item kind, that are dragged onto the grid.
//   It publishes the edit record "DBTemplateData" for the item dialogs.
// - TDBAdminTemplateEditForm ("Edit Hour Template"): the modal dialog with
//   "General" (name, description, post-processing script, options) and
//   "Items".
// Below user level "Manager" both are read-only.
//
// Template files are the program's list files (XML); an import is read
// whole with the file size cap, holds at most cMaxImportedTemplateItems
// items and replaces the template's content only when it loaded.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/BaseDBTemplateItemConfigForm.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "GUI/Config/BaseListConfigPageForm.h"

#include <QPushButton>
#include <QString>

#include <functional>

class IDBTemplate;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class TDBTemplateTreeView;

inline constexpr int cMaxImportedTemplateItems = 10000;
// The drag data of a new-item button: the item class's ID.
inline const QString cTemplateItemClassMimeType = QStringLiteral("application/x-kestrova-template-item-class");

// A new-item button: pressing and moving the mouse drags its class.
class TNewTemplateItemButton final : public QPushButton
{
public:
    TNewTemplateItemButton(const QString& iCaption, const QString& iClassID, QWidget* iParent);
    QString ClassID() const { return fClassID; }
    // Whether the last press started a drag (a plain click adds nothing).
    bool Dragged() const { return fDragged; }

protected:
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;

private:
    QString fClassID;
    QPoint fPressPosition;
    bool fPressed = false;
    bool fDragged = false;
};

class TEditDBTemplateForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditDBTemplateForm, TBaseListConfigPageForm)

public:
    // Asks for a file to open or save ("" when cancelled).
    using TAskFile = std::function<QString(bool iSave)>;
    using TShowMessage = std::function<void(const QString& iMessage)>;

    TEditDBTemplateForm(QWidget* iParent, const QString& iStation, IDBAccess* iDatabase, IInterface* iContext,
                        IInstanceData* iInstance);
    ~TEditDBTemplateForm() override;

    TDBTemplateTreeView* TemplateTree();
    IDBTemplate* Template();
    void SetList(IBaseList* iList) override;
    // The record the item dialogs get under "DBTemplateData".
    TEditDBTemplateData EditData() const;
    // Below "Manager" nothing is added, configured, removed or imported.
    bool CanEdit();

    bool AddObject(IInterface* iObject) override;
    void ConfigureSelected() override;
    // A new item of the class (by class ID) at the drop: before iNode,
    // after it (dmBelow) or at the end (no node). False when refused.
    bool DropNewItem(const QString& iClassID, TListTreeNode* iNode, TDropMode iMode);

    // "Load Hour Template" / "Save Hour Template"; errors are shown.
    bool ImportFromFile(const QString& iFilename);
    bool ExportToFile(const QString& iFilename);
    void Import();
    void Export();

    QPushButton* ImportButton() const { return fImportButton; }
    QPushButton* ExportButton() const { return fExportButton; }
    const QList<TNewTemplateItemButton*>& NewItemButtons() const { return fNewItemButtons; }
    void SetAskFile(TAskFile iValue) { fAskFile = std::move(iValue); }
    void SetShowMessage(TShowMessage iValue) { fShowMessage = std::move(iValue); }

protected:
    TBaseListTreeView* CreateTreeView() override;
    QList<TRef<IFactoryClass>> LoadAddClasses() override;
    void TreeViewDblClick() override;
    void UpdateActions() override;

private:
    void PublishEditData(int iClickedColumn);
    void BuildNewItemButtons();

    const QString fStation;
    const TRef<IDBAccess> fDatabase;
    TRef<IEditDBTemplateDataValue> fEditData;
    QWidget* fNewItemPanel = nullptr;
    QList<TNewTemplateItemButton*> fNewItemButtons;
    QPushButton* fImportButton = nullptr;
    QPushButton* fExportButton = nullptr;
    TAskFile fAskFile;
    TShowMessage fShowMessage;
};

class TDBAdminTemplateEditForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdminTemplateEditForm, TBaseDBAccessForm)

public:
    using TShowMessage = std::function<void(const QString& iMessage)>;

    TDBAdminTemplateEditForm(QWidget* iOwner, bool iIsNew, IDBTemplate* iTemplate, const QString& iStation,
                             IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);
    ~TDBAdminTemplateEditForm() override;

    TEditDBTemplateForm* ItemsPage() const { return fItemsPage; }
    QTabWidget* Pages() const { return fPages; }
    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QLineEdit* ScriptEdit() const { return edScript; }
    QPushButton* ScriptButton() const { return btnScript; }
    QListWidget* OptionsList() const { return clbOptions; }
    QPushButton* OKButton() const { return fOK; }
    void SetShowMessage(TShowMessage iValue) { fShowMessage = std::move(iValue); }

    // OK: an empty name is refused with "You must enter a name."; else the
    // fields go into the template and the dialog closes with OK.
    void btnOkClick();

private:
    void SelectScript();

    const TRef<IDBTemplate> fTemplate;
    TEditDBTemplateForm* fItemsPage = nullptr;
    QTabWidget* fPages = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edScript = nullptr;
    QPushButton* btnScript = nullptr;
    QListWidget* clbOptions = nullptr;
    QPushButton* fOK = nullptr;
    TShowMessage fShowMessage;
};

// A new hour template for the editor: "Start of hour" and "End of hour".
TRef<IDBTemplate> NewHourTemplate(IInstanceData* iInstance);
