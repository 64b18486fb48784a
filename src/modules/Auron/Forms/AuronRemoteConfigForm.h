#pragma once

// TAuronRemoteConfigForm: the Auron console remote's settings, on a copy of
// its settings record written back on save. The connection page; per
// player "Channel used by this player:" ("none", "Channel 1" to
// "Channel 40") and the options; the page "Cartwall" with "Channel used by
// cartwall:", "Buttons to use for Cartwall" and the "Color Settings" of the
// AMU buttons per cart player state; the page "Buttons" with the commands
// of the modules', AMU control, CRM and studio buttons ("Button", "Press",
// "Release"), each edited over the command catalogue.
//
// A GUI object: create and use it on the GUI thread.

#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "modules/Auron/AuronRemoteIntf.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

// The button tree, which can end an open cell edit.
class TAuronButtonTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    void EndEdit();
};

class TAuronRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TAuronRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    // The columns of the button tree.
    static constexpr int cPressColumn = 1;
    static constexpr int cReleaseColumn = 2;

    TAuronRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAuronRemoteConfigForm() override;

    QComboBox* ChannelBox() const { return fChannelBox; }
    QListWidget* OptionsList() const { return fOptionsList; }
    QComboBox* CartwallChannelBox() const { return fCartwallChannelBox; }
    QComboBox* CartwallButtonsBox() const { return fCartwallButtonsBox; }
    // Rows Empty ... Stopped; columns State, Color, Blink, Blink Color, Speed
    // (the last four hold combo boxes and a check box).
    QTableWidget* ColorGrid() const { return fColorGrid; }
    TAuronButtonTree* ButtonTree() const { return fButtonTree; }
    // The button's row: section "Channel", "Control", "CRM" or "Studio";
    // for channels the module number first, then the button's caption.
    QTreeWidgetItem* ButtonItem(const QStringList& iPath) const;
    const TAuronRemoteConfigData& Data() const { return fData; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void StorePlayer();
    void BuildColorGrid(QWidget* iParent);
    void BuildButtonTree(QWidget* iParent);
    void ShowColors();
    void StoreColors();
    // Every command cell and its place in the record.
    template <class F>
    void ForEachCommandCell(F&& iProc);

    TAuronRemoteConfigData fData;
    QComboBox* fChannelBox = nullptr;
    QListWidget* fOptionsList = nullptr;
    QComboBox* fCartwallChannelBox = nullptr;
    QComboBox* fCartwallButtonsBox = nullptr;
    QTableWidget* fColorGrid = nullptr;
    TAuronButtonTree* fButtonTree = nullptr;
    bool fShowing = false;
};
