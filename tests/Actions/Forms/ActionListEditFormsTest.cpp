/*
 * Drives the action list editor, and the config forms that embed it, through their widgets and
 * then reads the action lists back. Two ways of editing are told apart. TEditActionListForm works
 * straight on the list given to SetActionList, so a title set or a line removed in the tree is in
 * that list at once. The config forms edit a list of their own between Load and Save, so the
 * command, action or marker keeps its old actions until Save runs.
 */
#include "Actions/Forms/ActionListEditForms.h"

#include "Actions/ActionCommand.h"
#include "Actions/ActionListAction.h"
#include "Actions/ActionTestSupport.h"
#include "Actions/ExecuteCommandAction.h"
#include "Playlist/Items/CueData/ActionsCueDataItem.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>

// An object a list may hold that is no action.
class TNotAnActionObject final : public TSerializableObject
{
    KV_CLASS(TNotAnActionObject, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

// The description given here is what the tree shows for such an object, as in "(not an action:
// Silence detector)".
KV_DEFINE_CLASS(TNotAnActionObject, [](TClassInfoBuilder<TNotAnActionObject>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Silence detector")));
})

namespace {

class ActionListEditFormsTest : public ActionTestBase
{
protected:
    // Without iTitle the title stays empty, and the tree then falls back to the caption built from
    // the command: "ON AIR" gives "Execute command (ON AIR)".
    TRef<IAction> CommandAction(const QString& iCommand, const QString& iTitle = {})
    {
        const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&fInstance);
        action->SetCommand(iCommand);
        action->SetTitle(iTitle);
        return action;
    }
};

TEST_F(ActionListEditFormsTest, TheTreeShowsTitlesOrCaptionsAndAnEditSetsTheTitle)
{
    const TRef<IActionList> list = fInstance.GetFactory()->CreateActionList();
    list->Add(CommandAction(QStringLiteral("ON AIR")).Get());
    list->Add(CommandAction(QStringLiteral("OFF AIR"), QStringLiteral("Off")).Get());
    TEditActionListForm editor(nullptr, &fInstance);
    editor.SetActionList(list.Get());
    ASSERT_EQ(editor.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(0), QStringLiteral("Execute command (ON AIR)"));
    EXPECT_EQ(editor.Tree()->topLevelItem(1)->text(0), QStringLiteral("Off"));
    // Setting the item's text stands for a finished inline edit: the tree reports the change and
    // the action gets the title, with no save step between.
    editor.Tree()->topLevelItem(0)->setText(0, QStringLiteral("Go on air"));
    EXPECT_EQ(list->GetItem(0)->GetTitle(), QStringLiteral("Go on air"));
    EXPECT_FALSE(editor.AddableClasses().isEmpty());
    // Making a line current this way also selects it, which RemoveSelected depends on.
    editor.Tree()->setCurrentItem(editor.Tree()->topLevelItem(1));
    editor.RemoveSelected();
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(ActionListEditFormsTest, AnEntryThatIsNoActionShowsGreyedAndIsLeftAlone)
{
    const TRef<IActionList> list = fInstance.GetFactory()->CreateActionList();
    list->Add(CommandAction(QStringLiteral("ON AIR")).Get());
    // The list takes the object although it is no action, so the editor has to cope with such
    // entries.
    list->Add(MakeInstanceObject<TNotAnActionObject>(&fInstance).Get());
    TEditActionListForm editor(nullptr, &fInstance);
    editor.SetActionList(list.Get());
    ASSERT_EQ(editor.Tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* stranger = editor.Tree()->topLevelItem(1);
    EXPECT_EQ(stranger->text(0), QStringLiteral("(not an action: Silence detector)"));
    EXPECT_FALSE(stranger->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(stranger->flags().testFlag(Qt::ItemIsEnabled));
    // Neither a text set on its line nor Configure reaches it.
    stranger->setText(0, QStringLiteral("renamed"));
    editor.Tree()->setCurrentItem(stranger);
    // No timer is waiting to close a dialog here, so a modal one opened by this call would halt
    // the test.
    editor.ConfigureSelected();
    EXPECT_EQ(list->GetCount(), 2);
    // Refresh writes the lines anew from the list. The text "renamed" was only ever on the tree
    // item, so it is gone afterwards.
    editor.Refresh();
    EXPECT_EQ(editor.Tree()->topLevelItem(1)->text(0), QStringLiteral("(not an action: Silence detector)"));
    EXPECT_EQ(editor.Tree()->topLevelItem(0)->text(0), QStringLiteral("Execute command (ON AIR)"));
}

TEST_F(ActionListEditFormsTest, ConfigureNeedsTheFocusedLineToBeSelected)
{
    const TRef<IActionList> list = fInstance.GetFactory()->CreateActionList();
    list->Add(CommandAction(QStringLiteral("ON AIR")).Get());
    // The initializer of a function's static runs once per process, so repeating the test does not
    // register the form a second time.
    static const bool registered = [] {
        TBaseInstanceForm::RegisterClass(ClassOf<TExecuteCommandActionConfigForm>(), 0);
        return true;
    }();
    (void)registered;
    TEditActionListForm editor(nullptr, &fInstance);
    editor.SetActionList(list.Get());
    int dialogs = 0;
    // Has to be called before ConfigureSelected, because a modal dialog blocks the caller. The
    // zero timer fires inside the dialog's own event loop, counts the dialog and rejects it, which
    // lets ConfigureSelected return. The cast relies on the modal widget being a QDialog.
    const auto closeDialogs = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                static_cast<QDialog*>(modal)->reject();
            }
        });
    };
    // NoUpdate moves the focus without touching the selection, and clearSelection leaves the focus
    // where it is. The line is then current but not selected, the state this test is about.
    editor.Tree()->setCurrentItem(editor.Tree()->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    editor.Tree()->clearSelection();
    closeDialogs();
    editor.ConfigureSelected();
    // Lets the pending timer fire while no dialog is open. Left in the queue, it would run only
    // during the second attempt and blur which call opened a dialog.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    editor.Tree()->topLevelItem(0)->setSelected(true);
    closeDialogs();
    editor.ConfigureSelected();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ActionListEditFormsTest, TheTreeHasOneHeaderlessColumn120WideThatFillsTheView)
{
    TEditActionListForm editor(nullptr, &fInstance);
    TActionListTreeView* tree = editor.Tree();
    EXPECT_EQ(tree->columnCount(), 1);
    EXPECT_EQ(tree->columnWidth(0), 120);
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_TRUE(tree->header()->stretchLastSection());
    // The header item keeps its text even though the header is hidden.
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Action"));
}

TEST_F(ActionListEditFormsTest, LoadInAnActionCommandFormReachesTheCommandOnlyWhenSaved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("list.kva"));
    {
        // This list only serves to write the file and ends with the block; the form below gets its
        // two actions from the file alone.
        const TRef<IActionList> stored = fInstance.GetFactory()->CreateActionList();
        stored->Add(CommandAction(QStringLiteral("PLAYLIST 1 NEXT")).Get());
        stored->Add(CommandAction(QStringLiteral("ON AIR")).Get());
        stored->SaveToFile(file);
    }
    const TRef<TActionCommand> command = MakeInstanceObject<TActionCommand>(&fInstance);
    command->SetCommand(QStringLiteral("START SHOW"));
    command->GetActions()->Add(CommandAction(QStringLiteral("OFF AIR")).Get());
    TActionCommandConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(command.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Action Command"));
    EXPECT_EQ(form.CommandEdit()->text(), QStringLiteral("START SHOW"));
    EXPECT_EQ(form.ActionsEditor()->Tree()->topLevelItemCount(), 1);
    // Loading replaces the form's list instead of adding to it: one action before and two in the
    // file give two lines, not three.
    form.ActionsEditor()->LoadFrom(file);
    EXPECT_EQ(form.ActionsEditor()->Tree()->topLevelItemCount(), 2);
    // The command still holds its single "OFF AIR" action, as only the form's list has changed.
    EXPECT_EQ(command->GetActions()->GetCount(), 1);
    form.Save(command.Get());
    ASSERT_EQ(command->GetActions()->GetCount(), 2);
    // The second action of the file is second in the command too, so the order survives saving,
    // loading and Save.
    EXPECT_EQ(command->GetActions()->GetItem(1)->GetCaption(), QStringLiteral("Execute command (ON AIR)"));
}

TEST_F(ActionListEditFormsTest, TheActionListActionFormEditsACopyOfItsList)
{
    const TRef<TActionListAction> action = MakeInstanceObject<TActionListAction>(&fInstance);
    action->GetActionList()->Add(CommandAction(QStringLiteral("ON AIR")).Get());
    TActionListActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Action List"));
    form.ActionsEditor()->Tree()->setCurrentItem(form.ActionsEditor()->Tree()->topLevelItem(0));
    // Empties the form's list only; the action's own list drops from one to none when Save runs.
    form.ActionsEditor()->RemoveSelected();
    EXPECT_EQ(action->GetActionList()->GetCount(), 1);
    form.Save(action.Get());
    EXPECT_EQ(action->GetActionList()->GetCount(), 0);
}

TEST_F(ActionListEditFormsTest, AnActionMarkerFormEditsItsPositionAndActions)
{
    const TRef<TActionsCueDataItem> marker = MakeInstanceObject<TActionsCueDataItem>(&fInstance);
    // 75.5 seconds are shown in two edits: 60 + 15 whole seconds as 00:01:15, and the remaining
    // 0.5 as 500 milliseconds.
    marker->SetPosition(75.5);
    TActionsCueDataItemConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(marker.Get());
    EXPECT_EQ(form.TimeEdit()->text(), QStringLiteral("00:01:15"));
    EXPECT_EQ(form.MillisecondsEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Actions"));
    // Adds to the list behind the editor without going through the tree; Save has to pick it up
    // all the same.
    form.ActionsEditor()->ActionList()->Add(CommandAction(QStringLiteral("ON AIR")).Get());
    EXPECT_EQ(marker->GetActions()->GetCount(), 0);
    form.Save(marker.Get());
    EXPECT_EQ(marker->GetActions()->GetCount(), 1);
    // The time edits were not touched, so a Load followed by Save must give back the same
    // position, fraction included.
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 75.5);
}

} // namespace
