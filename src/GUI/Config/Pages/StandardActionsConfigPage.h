#pragma once

// TStandardActionsConfigPageForm: the page "Actions" (also at run time):
// the action-list editor over one of the ten standard action lists, chosen
// in cbActionList. Each list is loaded once into the page; the edits of
// every list stay in memory while another one is shown, and ApplyConfig
// saves them to their files.
//
// A list whose file could not be read starts empty and is written back
// only once it was edited, so an unreadable file is never replaced by an
// empty list behind the user's back.

#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Instance/ItemRoutines.h"

#include <array>

class QComboBox;

class TStandardActionsConfigPageForm : public TEditActionListForm
{
    KV_CLASS(TStandardActionsConfigPageForm, TEditActionListForm)

public:
    TStandardActionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TStandardActionsConfigPageForm() override;

    void ApplyConfig() override;

    QComboBox* ActionListBox() const { return cbActionList; }
    IActionList* List(TStandardActionList iKind) const { return fLists.at(size_t(iKind)).List.Get(); }
    // Whether the list's file existed but could not be read.
    bool LoadFailed(TStandardActionList iKind) const { return fLists.at(size_t(iKind)).LoadFailed; }

private:
    struct TLoadedList
    {
        TRef<IActionList> List;
        bool LoadFailed = false;
        // The items' content when loaded, to tell an edited list.
        QStringList LoadedContent;
    };
    static QStringList ContentOf(const IActionList* iList);
    void ShowList(int iIndex);

    std::array<TLoadedList, 10> fLists;
    QComboBox* cbActionList = nullptr;
};
