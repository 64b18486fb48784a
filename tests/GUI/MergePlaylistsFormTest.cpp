/*
 * Drives the merge form over real playlists: a base and two clones, one edited as the local side
 * and one as the remote side. The fixture hands all three to a merger, runs the diff and opens the
 * form on the result. The tests then look at the rows, the action editor, the save button and the
 * preview, and compare them with the merger's own state where it matters. Playlists are described
 * by one-letter titles, so expected results read as short lists of letters.
 */
#include "GUI/MergePlaylistsForm.h"

#include "GUI/GUIEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Holds one merger and one form per test. Open fills both, and the row and preview helpers use
// fForm unchecked, so they work only after Open.
class MergePlaylistsFormTest : public testing::Test
{
protected:
    MergePlaylistsFormTest()
    {
        RegisterGUIEnumerationTables();
        fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
        fInstance.SetFactory(fFactory.get());
    }
    ~MergePlaylistsFormTest() override
    {
        // The form was given a raw pointer to the merger, so it goes first. Both are gone before
        // the instance loses its factory, and the factory itself is destroyed last, as a member.
        fForm.reset();
        fMerger.reset();
        fInstance.SetFactory(nullptr);
    }

    // Items titled by the letters of iTitles.
    TRef<IPlaylist> PlaylistOf(const QString& iTitles)
    {
        // One item is made per character: "AB" gives A at index 0 and B at index 1.
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QChar title : iTitles) {
            const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
            item->SetTitle(QString(title));
            playlist->Add(item.Get());
        }
        return playlist;
    }

    // Both sides start as clones of the base, so the edits a test makes afterwards are the only
    // differences the diff can find.
    static TRef<IPlaylist> CloneOf(const IPlaylist* iPlaylist)
    {
        return QueryForced<IPlaylist>(iPlaylist->CloneList());
    }

    // Returns the first match, or -1 if there is none. ChangeContent and DeleteItem pass the
    // result straight on, so the title they are given must be in the list.
    static int IndexOfTitle(const IPlaylist* iPlaylist, const QString& iTitle)
    {
        for (int index = 0; index < iPlaylist->GetCount(); ++index)
            if (iPlaylist->GetItem(index)->GetTitle() == iTitle)
                return index;
        return -1;
    }

    // The same item (its title) with other content.
    static void ChangeContent(IPlaylist* iPlaylist, const QString& iTitle)
    {
        iPlaylist->GetItem(IndexOfTitle(iPlaylist, iTitle))->SetArtist(QStringLiteral("Changed"));
    }

    static void DeleteItem(IPlaylist* iPlaylist, const QString& iTitle)
    {
        iPlaylist->Delete(IndexOfTitle(iPlaylist, iTitle));
    }

    TMergePlaylistsForm& Open(IPlaylist* iBase, IPlaylist* iOurs, IPlaylist* iTheirs)
    {
        // The order counts: all three versions are set before Diff compares them, and the form is
        // built on a merger that already has its result.
        fMerger = std::make_unique<TPlaylistMerger>(&fInstance, 3);
        fMerger->SetPlaylist(msBase, iBase);
        fMerger->SetPlaylist(msOurs, iOurs);
        fMerger->SetPlaylist(msTheirs, iTheirs);
        fMerger->Diff();
        fForm = std::make_unique<TMergePlaylistsForm>(nullptr, fMerger.get(), nullptr, &fInstance);
        fForm->show();
        return *fForm;
    }

    // Looks for the exact text in the local and remote columns, not in the action column. The row
    // found also serves as the merger's item index, as the conflict test does with Item(conflict).
    int RowOf(const QString& iText) const
    {
        QTreeWidget* list = fForm->MergeList();
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            for (int column = 0; column < 2; ++column)
                if (list->topLevelItem(row)->text(column) == iText)
                    return row;
        return -1;
    }

    // isVisibleTo asks whether the widget would show if the form did, so the answer does not
    // depend on the form really being on screen.
    bool PreviewShown() const { return fForm->Preview()->isVisibleTo(fForm.get()); }
    bool CaptionShown() const { return fForm->ResultCaption()->isVisibleTo(fForm.get()); }

    // Reads the result playlist itself, not the preview widget; the first test checks the widget's
    // row count separately.
    QStringList PreviewTitles() const
    {
        QStringList titles;
        for (int index = 0; index < fForm->ResultPlaylist()->GetCount(); ++index)
            titles.append(fForm->ResultPlaylist()->GetItem(index)->GetTitle());
        return titles;
    }

    // Opens the Action cell's editor of iRow; null when the cell has none.
    QComboBox* EditAction(int iRow)
    {
        QTreeWidget* list = fForm->MergeList();
        // The editor is created inside the tree, so a search through its children finds the combo
        // box. iRow must be an existing row.
        list->editItem(list->topLevelItem(iRow), TMergePlaylistsForm::cActionColumn);
        return list->findChild<QComboBox*>();
    }

    // Members are destroyed from the bottom up, so the instance outlives the factory, merger and
    // form that were given its address.
    TFakeInstanceData fInstance;
    TRealPlaylistRuntime fRuntime;
    std::unique_ptr<TFactory> fFactory;
    std::unique_ptr<TPlaylistMerger> fMerger;
    std::unique_ptr<TMergePlaylistsForm> fForm;
};

TEST_F(MergePlaylistsFormTest, AMergeWithoutConflictsShowsThePreviewAndAllowsSaving)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    ours->Add(fFactory->CreateDummyPlaylistItem().Get());
    // The clone has two items, so the one just added is at index 2.
    ours->GetItem(2)->SetTitle(QStringLiteral("D"));
    const TRef<IPlaylist> theirs = CloneOf(base.Get());

    TMergePlaylistsForm& form = Open(base.Get(), ours.Get(), theirs.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Merge Playlists"));
    EXPECT_EQ(form.MergeList()->headerItem()->text(0), QStringLiteral("Local Changes"));
    EXPECT_EQ(form.MergeList()->headerItem()->text(1), QStringLiteral("Remote Changes"));
    EXPECT_EQ(form.MergeList()->headerItem()->text(2), QStringLiteral("Action"));
    EXPECT_TRUE(PreviewShown());
    EXPECT_FALSE(CaptionShown());
    EXPECT_TRUE(form.SaveButton()->isEnabled());
    EXPECT_EQ(PreviewTitles(), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(form.Preview()->Model()->rowCount(), 3);
    EXPECT_EQ(form.Preview()->ColumnConfigSection(), QStringLiteral("MergePlaylists"));

    const int added = RowOf(QStringLiteral("D"));
    ASSERT_GE(added, 0);
    QTreeWidgetItem* line = form.MergeList()->topLevelItem(added);
    // The icon's name is kept under its own data role, which lets the tests compare names instead
    // of pixels.
    EXPECT_EQ(line->data(0, TMergePlaylistsForm::cIconNameRole).toString(), QStringLiteral("plus"));
    EXPECT_TRUE(line->font(0).bold());
    EXPECT_EQ(line->background(0).color(), QColor(0xB6, 0xF8, 0xCE));
    EXPECT_EQ(EditAction(added), nullptr) << "only item conflicts can be edited";
}

TEST_F(MergePlaylistsFormTest, SaveWaitsUntilEveryConflictHasAResolution)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("AB"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    // One side changes B while the other deletes it, so neither version can be taken without a
    // decision.
    ChangeContent(ours.Get(), QStringLiteral("B"));
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    DeleteItem(theirs.Get(), QStringLiteral("B"));

    TMergePlaylistsForm& form = Open(base.Get(), ours.Get(), theirs.Get());
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ(form.ResultCaption()->text(), QStringLiteral("Cannot merge. Please resolve all conflicts."));
    EXPECT_FALSE(PreviewShown());
    EXPECT_FALSE(form.SaveButton()->isEnabled());

    // The row text is the artist followed by the title, so the changed artist appears in it.
    const int conflict = RowOf(QStringLiteral("Changed - B"));
    ASSERT_GE(conflict, 0);
    QTreeWidgetItem* line = form.MergeList()->topLevelItem(conflict);
    EXPECT_EQ(line->text(TMergePlaylistsForm::cActionColumn), QStringLiteral("Select..."));
    EXPECT_EQ(line->data(TMergePlaylistsForm::cActionColumn, TMergePlaylistsForm::cIconNameRole).toString(),
              QStringLiteral("error"));

    QComboBox* editor = EditAction(conflict);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->count(), 4);
    EXPECT_EQ(editor->itemText(1), QStringLiteral("Keep local change"));
    // A new index takes effect at once, with the editor still open. The same editor and the same
    // row item are used through all the steps below, so choosing an action must not rebuild the
    // list.
    editor->setCurrentIndex(1);
    EXPECT_TRUE(form.SaveButton()->isEnabled());
    EXPECT_TRUE(PreviewShown());
    EXPECT_FALSE(CaptionShown());
    EXPECT_EQ(PreviewTitles(), (QStringList{"A", "B"}));
    EXPECT_EQ(line->text(TMergePlaylistsForm::cActionColumn), QStringLiteral("Keep local change"));
    EXPECT_EQ(line->data(TMergePlaylistsForm::cActionColumn, TMergePlaylistsForm::cIconNameRole).toString(),
              QStringLiteral("checkmark"));

    editor->setCurrentIndex(2);
    EXPECT_TRUE(form.SaveButton()->isEnabled());
    EXPECT_EQ(PreviewTitles(), (QStringList{"A"})) << "the remote side deleted it";

    // Entry 0 takes the decision back: the item is unresolved again and saving is blocked as at
    // the start.
    editor->setCurrentIndex(0);
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    EXPECT_TRUE(CaptionShown());
    EXPECT_EQ(fMerger->Item(conflict).Resolution[icItem], crUnknown);
}

TEST_F(MergePlaylistsFormTest, AutoResolveUsingBothResolvesEveryItemConflict)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("ABC"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    ChangeContent(ours.Get(), QStringLiteral("B"));
    ChangeContent(ours.Get(), QStringLiteral("C"));
    const TRef<IPlaylist> theirs = CloneOf(base.Get());
    DeleteItem(theirs.Get(), QStringLiteral("B"));
    DeleteItem(theirs.Get(), QStringLiteral("C"));

    TMergePlaylistsForm& form = Open(base.Get(), ours.Get(), theirs.Get());
    ASSERT_FALSE(form.SaveButton()->isEnabled());
    QAction* both = nullptr;
    QStringList captions;
    for (QAction* action : form.AutoMenu()->actions()) {
        captions.append(action->text());
        if (action->text() == QStringLiteral("Automatically resolve, using both"))
            both = action;
    }
    EXPECT_EQ(captions, (QStringList{"Automatically resolve, using local", "Automatically resolve, using remote",
                                     "Automatically resolve, using both"}));
    ASSERT_NE(both, nullptr);
    both->trigger();

    EXPECT_TRUE(form.SaveButton()->isEnabled());
    int conflicts = 0;
    // A is the same on both sides and is skipped, which leaves B and C as the two conflicts
    // counted.
    for (int row = 0; row < fMerger->ItemCount(); ++row) {
        if (!fMerger->Item(row).Conflict[icItem])
            continue;
        ++conflicts;
        EXPECT_EQ(fMerger->Item(row).Resolution[icItem], crBoth);
    }
    EXPECT_EQ(conflicts, 2);
    // The remote side has no B or C left to add, so keeping both yields each title once, not
    // twice.
    EXPECT_EQ(PreviewTitles(), (QStringList{"A", "B", "C"}));
    for (const QString& text : {QStringLiteral("Changed - B"), QStringLiteral("Changed - C")})
        EXPECT_EQ(form.MergeList()->topLevelItem(RowOf(text))->text(TMergePlaylistsForm::cActionColumn),
                  QStringLiteral("Keep both items"));
}

TEST_F(MergePlaylistsFormTest, ARowDeletedLocallyShowsTheBaseItemStruckOut)
{
    const TRef<IPlaylist> base = PlaylistOf(QStringLiteral("ABC"));
    const TRef<IPlaylist> ours = CloneOf(base.Get());
    // Only one side touches C, so the deletion is no conflict and goes straight into the result.
    DeleteItem(ours.Get(), QStringLiteral("C"));
    const TRef<IPlaylist> theirs = CloneOf(base.Get());

    TMergePlaylistsForm& form = Open(base.Get(), ours.Get(), theirs.Get());
    const int deleted = RowOf(QStringLiteral("C"));
    ASSERT_GE(deleted, 0);
    QTreeWidgetItem* line = form.MergeList()->topLevelItem(deleted);
    // The local list no longer has C, so the text in its column comes from the base.
    EXPECT_EQ(line->text(0), QStringLiteral("C"));
    EXPECT_TRUE(line->font(0).strikeOut());
    EXPECT_EQ(line->foreground(0).color(), QColor(Qt::gray));
    EXPECT_EQ(line->background(0).color(), QColor(0xF6, 0xC8, 0xC8));
    EXPECT_EQ(line->data(0, TMergePlaylistsForm::cIconNameRole).toString(), QStringLiteral("minus"));
    // The remote side left C alone, so its cell has no icon and a plain white background.
    EXPECT_EQ(line->data(1, TMergePlaylistsForm::cIconNameRole).toString(), QString());
    EXPECT_EQ(line->background(1).color(), QColor(Qt::white));
    EXPECT_EQ(PreviewTitles(), (QStringList{"A", "B"}));
}

} // namespace
