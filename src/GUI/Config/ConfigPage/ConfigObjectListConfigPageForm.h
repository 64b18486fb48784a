#pragma once

// TConfigObjectListConfigPageForm: the list page (TBaseListConfigPageForm)
// for a list of configuration objects (item log outputs, remotes ...),
// shown in a TConfigObjectListTreeView of their captions. Add offers the
// factory classes registered for the list's item interface; Import and
// Export add the objects of an INI file and write the selected ones to one
// (ConfigObjectListFile.h). Pages for one kind of object may show columns
// of their own (SetColumns) in place of the caption.

#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Controls/BaseListTreeView.h"

#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>

class IConfigObjectList;
class IFactoryClass;

struct TListColumn
{
    QString Caption;
    // Pixels; 0 for a column that takes the remaining width (the last).
    int Width = 0;
};

// The texts of an object's cells, one per column.
using TListCellTexts = std::function<QStringList(IInterface* iObject)>;

class TConfigObjectListConfigPageForm : public TBaseListConfigPageForm
{
    KV_CLASS(TConfigObjectListConfigPageForm, TBaseListConfigPageForm)

public:
    TConfigObjectListConfigPageForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TConfigObjectListConfigPageForm() override;

    // Shows iList (held by the tree); null shows nothing.
    void SetList(IBaseList* iList) override;
    // The shown list as a configuration-object list; null when it is of
    // another kind or none is shown.
    IConfigObjectList* List() const { return fList; }
    // Visible headed columns filled by iCellTexts; the enabled box stays in
    // the first.
    void SetColumns(const QList<TListColumn>& iColumns, TListCellTexts iCellTexts);

    TConfigObjectListTreeView* Tree() { return static_cast<TConfigObjectListTreeView*>(TreeView()); }
    // The list index of the focused line, or -1; focuses (and selects
    // alone) the line of a list index.
    int CurrentIndex();
    void SetCurrentIndex(int iIndex);
    // The selected objects as an INI file (ConfigObjectListFile.h).
    void ExportTo(const QString& iFilename);
    // Appends the objects of an INI file; errors are shown.
    void ImportFrom(const QString& iFilename);
    QPushButton* ImportButton() const { return fImportButton; }
    QPushButton* ExportButton() const { return fExportButton; }

protected:
    // The factory classes of the list's item interface.
    QList<TRef<IFactoryClass>> LoadAddClasses() override;
    // Also Import (a configuration-object list shown) and Export (and a
    // line selected).
    void UpdateActions() override;

private:
    IConfigObjectList* fList = nullptr;
    QPushButton* fImportButton = nullptr;
    QPushButton* fExportButton = nullptr;
};
