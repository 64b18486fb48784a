#pragma once

// Transition templates and rule lists:
// - TDBTransitionRuleListTreeView, the rule grid ("#" the rule's music item
//   count, the two song conditions, the folder by name, "?" when the
//   folder is gone);
// - TEditDBTransitionRuleListForm, the list page of a rule list, used by
//   the transition template editor and the music template editor's
//   "Transitions" page; its dialogs get the library under
//   "DBTransitionRuleList.Database";
// - TDBAdminTransitionTemplateEditForm ("Edit Transision Template"), the
//   modal editor of a transition template;
// - TDBTransitionRuleConfigForm ("Configure Transition"), the dialog of one
//   rule.
// Below user level "Manager" the editors are read-only.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QString>

#include <functional>
#include <memory>

class IDBTransitionRule;
class IDBTransitionTemplate;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDBFolderTreeNode;

inline const QString cTransitionRuleListDatabaseContext = QStringLiteral("DBTransitionRuleList.Database");

// Whether the library's user may change templates (at or above "Manager").
bool CanEditDBTemplates(IDBAccess* iDatabase);

enum class TDBTransitionRuleColumn : quint8
{
    colCount,
    colItem1,
    colItem2,
    colFolder
};

// "%s=%s" with both set, the name alone with only the name, else empty.
QString TransitionConditionText(const QString& iName, const QString& iValue);

class TDBTransitionRuleListTreeView : public TSerializableListTreeView
{
public:
    TDBTransitionRuleListTreeView(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext,
                                  IInstanceData* iInstance);

    static IDBTransitionRule* GetItemOfNode(const TListTreeNode* iNode);
    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;

private:
    std::unique_ptr<TDBFolderTreeNode> fFolders;
};

class TEditDBTransitionRuleListForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditDBTransitionRuleListForm, TBaseListConfigPageForm)

public:
    TEditDBTransitionRuleListForm(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext,
                                  IInstanceData* iInstance);

    TDBTransitionRuleListTreeView* RuleTree() { return static_cast<TDBTransitionRuleListTreeView*>(TreeView()); }

protected:
    TBaseListTreeView* CreateTreeView() override;
    QList<TRef<IFactoryClass>> LoadAddClasses() override;

private:
    const TRef<IDBAccess> fDatabase;
};

class TDBAdminTransitionTemplateEditForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdminTransitionTemplateEditForm, TBaseDBAccessForm)

public:
    TDBAdminTransitionTemplateEditForm(QWidget* iOwner, bool iIsNew, IDBTransitionTemplate* iTemplate,
                                       IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);
    ~TDBAdminTransitionTemplateEditForm() override;

    TEditDBTransitionRuleListForm* RulesPage() const { return fRulesPage; }
    QTabWidget* Pages() const { return fPages; }
    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QPushButton* OKButton() const { return fOK; }
    // Name and description into the template, close with OK.
    void btnOkClick();

private:
    const TRef<IDBTransitionTemplate> fTemplate;
    TEditDBTransitionRuleListForm* fRulesPage = nullptr;
    QTabWidget* fPages = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    QPushButton* fOK = nullptr;
};

class TDBTransitionRuleConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBTransitionRuleConfigForm, TBaseConfigForm)

public:
    using TSelectFolder = std::function<bool(QString& ioID)>;

    // The library comes from the context's "DBTransitionRuleList.Database".
    TDBTransitionRuleConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBTransitionRuleConfigForm() override;

    QSpinBox* MusicItemCountBox() const { return udMusicItemCount; }
    QSpinBox* MinAheadCountBox() const { return udMinAheadCount; }
    QCheckBox* MatchArtistBox() const { return cbMatchArtist; }
    QComboBox* AttributeNameBox(int iItem) const { return iItem == 1 ? cbItem1Name : cbItem2Name; }
    QComboBox* AttributeValueBox(int iItem) const { return iItem == 1 ? cbItem1Value : cbItem2Value; }
    QLineEdit* FolderEdit() const { return edFolder; }
    QCheckBox* RecursiveBox() const { return cbRecursive; }
    QString Folder() const { return fFolder; }
    // Refills a value list from the standard attribute named in its name box.
    void FillValueList(int iItem);
    // "...": "Select Folder".
    void SelectFolder();
    void SetSelectFolder(TSelectFolder iValue) { fSelectFolder = std::move(iValue); }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    TRef<IDBAccess> fDatabase;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    QString fFolder;
    TSelectFolder fSelectFolder;
    QSpinBox* udMusicItemCount = nullptr;
    QSpinBox* udMinAheadCount = nullptr;
    QCheckBox* cbMatchArtist = nullptr;
    QComboBox* cbItem1Name = nullptr;
    QComboBox* cbItem1Value = nullptr;
    QComboBox* cbItem2Name = nullptr;
    QComboBox* cbItem2Value = nullptr;
    QLineEdit* edFolder = nullptr;
    QCheckBox* cbRecursive = nullptr;
};
