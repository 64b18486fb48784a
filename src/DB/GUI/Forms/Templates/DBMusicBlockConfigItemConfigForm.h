#pragma once

// "Configure Music Block Item": one entry of a music block. Where its song
// comes from (a random item of a folder, or one specific item), its type
// and attribute conditions, its soft attribute filters, the opener and
// closer and "Prevent overrun". The context must carry "DBAccess" and
// "DBFolders" (the entry page publishes both). The folder and the item are
// both kept whatever the mode; the mode follows the last source chosen.
//
// GUI thread.

#include "DB/DBAccessIntf.h"
#include "DB/Templates/DBMusicTemplateIntf.h"
#include "GUI/BaseConfigForm.h"

#include <QStringList>

#include <functional>
#include <memory>

class IStrings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TDBEditSoftAttributeFilterForm;
class TDBFolderTreeNode;

// "%s (%d)" of every value, joined by ", ".
QString SoftFilterValuesText(const TSoftAttributeFilter& iFilter);

class TDBMusicBlockConfigItemConfigForm : public TBaseConfigForm
{
    KV_CLASS(TDBMusicBlockConfigItemConfigForm, TBaseConfigForm)

public:
    using TSelectFolder = std::function<bool(QString& ioID)>;
    using TSelectItem = std::function<bool(QString& ioID)>;
    // Runs the soft filter editor; default exec().
    using TRunFilterEditor = std::function<int(TDBEditSoftAttributeFilterForm& iForm)>;

    TDBMusicBlockConfigItemConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBMusicBlockConfigItemConfigForm() override;

    QRadioButton* FolderRadio() const { return rbFolder; }
    QRadioButton* ItemRadio() const { return rbItem; }
    QLineEdit* FolderEdit() const { return edFolder; }
    QCheckBox* RecursiveBox() const { return cbRecursive; }
    QLineEdit* ItemEdit() const { return edItem; }
    QLineEdit* OpenerEdit() const { return edOpener; }
    QLineEdit* CloserEdit() const { return edCloser; }
    QCheckBox* NoOverrunBox() const { return cbNoOverrun; }
    QComboBox* TypeBox() const { return cbType; }
    QTableWidget* FilterGrid() const { return vstFilters; }
    QTableWidget* SoftFilterGrid() const { return vstSoftFilters; }
    QPushButton* AddSoftFilterButton() const { return btnAddSoft; }
    QPushButton* RemoveSoftFilterButton() const { return btnRemoveSoft; }
    QPushButton* ConfigureSoftFilterButton() const { return btnConfigureSoft; }
    const TSoftAttributeFilterArray& SoftFilters() const { return fSoftAttributeFilters; }
    const QStringList& AttributeNames() const { return fAttributeNames; }

    void SelectFolder();
    void SelectItem(QString& ioID, QLineEdit* iEdit, bool iIsSource);
    // A filter text of an attribute row; empty removes it.
    void SetFilter(int iRow, const QString& iText);
    // The values the attribute has in the default station's items.
    QStringList ValuesOfAttribute(const QString& iName) const;
    void AddSoftFilter();
    void ConfigureSoftFilter();
    void RemoveSoftFilters();

    void SetSelectFolder(TSelectFolder iValue) { fSelectFolder = std::move(iValue); }
    void SetSelectItem(TSelectItem iValue) { fSelectItem = std::move(iValue); }
    void SetRunFilterEditor(TRunFilterEditor iValue) { fRunFilterEditor = std::move(iValue); }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void FillFilterGrid();
    void FillSoftFilterGrid();
    void UpdateSoftActions();
    QString FolderName(const QString& iID) const;
    // Runs the editor on iFilter; true and the result on OK.
    bool EditSoftFilter(TSoftAttributeFilter& ioFilter);

    TRef<IDBAccess> fDatabase;
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
    QString fFolder;
    QString fItemID;
    QString fOpenerID;
    QString fCloserID;
    QStringList fAttributeNames;
    TRef<IStrings> fAttributeValues;
    TSoftAttributeFilterArray fSoftAttributeFilters;
    TSelectFolder fSelectFolder;
    TSelectItem fSelectItem;
    TRunFilterEditor fRunFilterEditor;
    bool fFilling = false;
    QRadioButton* rbFolder = nullptr;
    QRadioButton* rbItem = nullptr;
    QLineEdit* edFolder = nullptr;
    QCheckBox* cbRecursive = nullptr;
    QLineEdit* edItem = nullptr;
    QLineEdit* edOpener = nullptr;
    QLineEdit* edCloser = nullptr;
    QCheckBox* cbNoOverrun = nullptr;
    QComboBox* cbType = nullptr;
    QTableWidget* vstFilters = nullptr;
    QTableWidget* vstSoftFilters = nullptr;
    QPushButton* btnAddSoft = nullptr;
    QPushButton* btnRemoveSoft = nullptr;
    QPushButton* btnConfigureSoft = nullptr;
};
