#pragma once

// TBaseHotkeyRemoteConfigForm ("Hotkey Configuration"): the shortcut and
// command pairs of a hotkey remote. "Add" appends the shortcut of the
// hot-key edit with an empty command, or selects its row when it is listed
// already; "Delete" removes the selected row.

#include "Remotes/Devices/ShortCut.h"
#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QKeySequenceEdit>
#include <QPushButton>
#include <QTableWidget>

class TBaseHotkeyRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseHotkeyRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseHotkeyRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseHotkeyRemoteConfigForm() override;

    QTableWidget* Keys() const { return fKeys; }
    QKeySequenceEdit* HotkeyEdit() const { return fHotkeyEdit; }
    // The code of the row.
    TShortCut RowShortCut(int iRow) const;
    QString RowCommand(int iRow) const;
    void AddHotkey();
    void DeleteSelected();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void AppendRow(TShortCut iShortCut, const QString& iCommand);

    QTableWidget* fKeys = nullptr;
    QKeySequenceEdit* fHotkeyEdit = nullptr;
    QPushButton* fAddButton = nullptr;
    QPushButton* fDeleteButton = nullptr;
};
