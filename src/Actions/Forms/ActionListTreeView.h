#pragma once

// TActionListTreeView: an action list as a tree of one column, "Action"
// (120 pixels, stretched to fill the view, header hidden). A line shows the
// action's title, or its caption while untitled; every line can be edited
// in place, and the edited text becomes the action's title. An entry of the
// list that is no action (a list read from a file or made by a script)
// shows greyed as what it is and cannot be edited.

#include <QTreeWidget>

class IActionList;

class TActionListTreeView : public QTreeWidget
{
public:
    static constexpr int cColumnWidth = 120;

    explicit TActionListTreeView(QWidget* iParent);

    // Borrowed: the caller keeps the list while the view shows it.
    void SetActionList(IActionList* iList);
    IActionList* ActionList() const { return fList; }
    // Shows the list as it stands now.
    void Refresh();
    // The index of the current line in the list; -1 when none.
    int SelectedIndex() const;

private:
    void TitleEdited(QTreeWidgetItem* iItem);

    IActionList* fList = nullptr;
    bool fFilling = false;
};
