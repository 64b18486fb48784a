#pragma once

// TConfigObjectListConfigPageForm: the configuration page that shows a list
// of configuration objects (item log outputs, remotes ...) in a
// TConfigObjectListTreeView of their captions, with Add (one entry per
// factory class registered for the list's item interface), Configure (the
// object's form, TBaseConfigForm), Remove, Import and Export (the selected
// objects as an INI file). Pages for one kind of object may show columns of
// their own (SetColumns) in place of the caption.

#include "GUI/BaseConfigForm.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>

class IConfigObjectList;
class IFactoryClass;
class QMenu;

struct TListColumn
{
    QString Caption;
    // Pixels; 0 for a column that takes the remaining width (the last).
    int Width = 0;
};

// The texts of an object's cells, one per column.
using TListCellTexts = std::function<QStringList(IInterface* iObject)>;

class TConfigObjectListConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TConfigObjectListConfigPageForm, TBaseConfigPageForm)

public:
    TConfigObjectListConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TConfigObjectListConfigPageForm() override;

    // Shows iList (borrowed: the caller keeps it alive while the page shows it).
    void SetList(IConfigObjectList* iList);
    IConfigObjectList* List() const { return fList; }
    // Shows the list as it stands now.
    void Refresh();
    // Visible headed columns filled by iCellTexts; the enabled box stays in
    // the first.
    void SetColumns(const QList<TListColumn>& iColumns, TListCellTexts iCellTexts);

    TConfigObjectListTreeView* Tree() const { return fTree; }
    // The list index of the focused line, or -1; focuses (and selects
    // alone) the line of a list index.
    int CurrentIndex() const;
    void SetCurrentIndex(int iIndex);
    QPushButton* AddButton() const { return fAddButton; }
    // A read-only page adds, configures, removes and imports nothing.
    void SetReadOnly(bool iValue);
    bool ReadOnly() const { return fReadOnly; }
    // On: a new object joins the list before its dialog opens and leaves
    // it again when the dialog is cancelled. Off (the default): it joins
    // only when the dialog closes with OK.
    void SetAddBeforeConfigure(bool iValue) { fAddBeforeConfigure = iValue; }
    // The classes Add offers, highest priority first.
    QList<TRef<IFactoryClass>> AddableClasses() const;
    // Adds a new object of iClass, configured in its form when it has one;
    // a new object whose form closes with Cancel is dropped. Returns whether it was added.
    bool AddObject(IFactoryClass* iClass, bool iConfigure = true);
    // Of the selected line.
    void ConfigureSelected();
    void RemoveSelected();
    // The selected objects as an INI file (ConfigObjectListFile.h).
    void ExportTo(const QString& iFilename) const;
    // Appends the objects of an INI file; errors are shown.
    void ImportFrom(const QString& iFilename);

private:
    // The Add button: a plain button for one class or none, a menu of the
    // classes (in sub-menus by category) for several.
    void FillAddMenu();
    void UpdateActions();

    IConfigObjectList* fList = nullptr;
    TConfigObjectListTreeView* fTree = nullptr;
    QPushButton* fAddButton = nullptr;
    QMenu* fAddMenu = nullptr;
    QPushButton* fConfigureButton = nullptr;
    QPushButton* fRemoveButton = nullptr;
    QPushButton* fImportButton = nullptr;
    QPushButton* fExportButton = nullptr;
    bool fReadOnly = false;
    bool fAddBeforeConfigure = false;
};
