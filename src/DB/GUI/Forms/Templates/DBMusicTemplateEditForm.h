#pragma once

// The music template editor:
// - TDBMusicBlockTreeView, the entry list of one music block ("#", the
//   folder path or the item, the entry's filter); long folder paths are
//   shortened from the left ("... > Pop (+ subfolders)"); folders dragged
//   from "Available Folders" become entries at the drop;
// - TEditDBMusicBlockConfigForm, the list page of one block; its entry
//   dialogs get "DBAccess" and "DBFolders" in their context;
// - TDBAdminMusicTemplateEditForm ("Edit Music Template"): "General",
//   "Block Definition" (16 block tabs, source, mode, import settings,
//   entries, available folders) and "Transitions" (the template's rules).
// The dialog edits clones of the blocks and the import settings and hands
// them back on OK. Below user level "Manager" everything is read-only.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/DBTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class IDBMusicBlockConfig;
class IDBMusicBlockConfigItem;
class IDBMusicTemplate;
class IPlaylistImportSettings;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class TDBFolderTreeNode;
class TEditDBTransitionRuleListForm;

inline const QString cMusicBlockDBAccessContext = QStringLiteral("DBAccess");
inline const QString cMusicBlockFoldersContext = QStringLiteral("DBFolders");

// The context value that carries the folder tree.
class IDBFolderTreeValue : public virtual IInterface
{
    KV_INTERFACE_ID("{0F3C8B41-6D2E-4A95-B7C1-84E2D9A3F650}")
public:
    virtual std::shared_ptr<const TDBFolderTreeNode> Folders() const = 0;

protected:
    ~IDBFolderTreeValue() override = default;
};

// The folder tree of iContext's "DBFolders"; raises EListError without it.
std::shared_ptr<const TDBFolderTreeNode> DBFoldersOf(IInterface* iContext);

// The text drawn for a folder path (levels joined by " > ") and its suffix
// in iWidth: while "... > " and the rest is not narrower than iWidth, the
// leading level is dropped; "... > " marks that something was dropped.
QString ShortenFolderPath(const QStringList& iLevels, const QString& iSuffix, int iWidth,
                          const std::function<int(const QString&)>& iTextWidth);

enum class TDBMusicBlockColumn : quint8
{
    colNumber,
    colFolderItem,
    colFilter
};

class TDBMusicBlockTreeView : public TSerializableListTreeView
{
public:
    TDBMusicBlockTreeView(QWidget* iOwner, std::shared_ptr<const TDBFolderTreeNode> iFolders, IDBAccess* iDatabase,
                          IInterface* iContext, IInstanceData* iInstance);

    static IDBMusicBlockConfigItem* GetItemOfNode(const TListTreeNode* iNode);
    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    // The path levels and the suffix of a folder entry's "Folder/Item".
    QStringList FolderLevels(const QString& iFolder) const;
    QString RecursiveSuffix(bool iRecursive) const;

    // The "Available Folders" tree whose drops it takes.
    void SetFolderSource(QTreeWidget* iTree) { fFolderSource = iTree; }
    // A new entry for iFolder, inserted as a drop at iNode in iMode does.
    bool InsertFolderEntry(const QString& iFolder, TListTreeNode* iNode, TDropMode iMode);

protected:
    bool CanDropOther(const QMimeData* iData) const override;
    bool DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                   Qt::KeyboardModifiers iModifiers) override;

private:
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
    const TRef<IDBAccess> fDatabase;
    mutable QHash<QString, QString> fItemTexts;
    QPointer<QTreeWidget> fFolderSource;
};

class TEditDBMusicBlockConfigForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditDBMusicBlockConfigForm, TBaseListConfigPageForm)

public:
    TEditDBMusicBlockConfigForm(QWidget* iOwner, std::shared_ptr<const TDBFolderTreeNode> iFolders,
                                IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);

    TDBMusicBlockTreeView* BlockTree() { return static_cast<TDBMusicBlockTreeView*>(TreeView()); }

protected:
    TBaseListTreeView* CreateTreeView() override;
    QList<TRef<IFactoryClass>> LoadAddClasses() override;

private:
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
    const TRef<IDBAccess> fDatabase;
};

class TDBAdminMusicTemplateEditForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdminMusicTemplateEditForm, TBaseDBAccessForm)

public:
    // Opens the import settings' dialog; default: the form registry's.
    using TConfigureImport = std::function<void(IPlaylistImportSettings* iSettings)>;

    TDBAdminMusicTemplateEditForm(QWidget* iOwner, bool iIsNew, IDBMusicTemplate* iTemplate, IDBAccess* iDatabase,
                                  IInterface* iContext, IInstanceData* iInstance);
    ~TDBAdminMusicTemplateEditForm() override;

    QTabWidget* Pages() const { return fPages; }
    QTabBar* BlockTabs() const { return tsBlocks; }
    QComboBox* SourceBox() const { return cbSource; }
    QComboBox* ModeBox() const { return cbMode; }
    QPushButton* ConfigureButton() const { return btnConfigure; }
    QTreeWidget* AvailableFolders() const { return tvFolders; }
    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QPushButton* OKButton() const { return fOK; }
    TEditDBMusicBlockConfigForm* BlockPage() const { return fBlockPage; }
    TEditDBTransitionRuleListForm* RulesPage() const { return fRulesPage; }
    // The clone of block 1..16 the dialog edits.
    IDBMusicBlockConfig* BlockClone(int iBlock) const;
    IPlaylistImportSettings* ImportSettingsClone() const { return fImportSettings.Get(); }
    void SetConfigureImport(TConfigureImport iValue) { fConfigureImport = std::move(iValue); }

    // A double-click on a folder of "Available Folders": a new entry at the
    // end of the current block.
    void AddFolderEntry(const QString& iFolder);
    // Fields and clones into the template, close with OK.
    void btnOkClick();

private:
    void ShowBlock(int iTab);
    void UpdateConfigure();

    const TRef<IDBMusicTemplate> fTemplate;
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
    std::array<TRef<IDBMusicBlockConfig>, MAX_DB_PLAYLIST_BLOCK> fBlocks;
    TRef<IPlaylistImportSettings> fImportSettings;
    bool fCanEdit = false;
    bool fShowing = false;
    TConfigureImport fConfigureImport;
    QTabWidget* fPages = nullptr;
    QTabBar* tsBlocks = nullptr;
    QComboBox* cbSource = nullptr;
    QComboBox* cbMode = nullptr;
    QPushButton* btnConfigure = nullptr;
    QTreeWidget* tvFolders = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QPushButton* fOK = nullptr;
    TEditDBMusicBlockConfigForm* fBlockPage = nullptr;
    TEditDBTransitionRuleListForm* fRulesPage = nullptr;
};
