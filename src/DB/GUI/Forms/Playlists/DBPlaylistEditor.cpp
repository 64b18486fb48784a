/*
 * Edits the playlist of one station, hour and sub-playlist, and keeps it in step with the database
 * while others may change it too. Loading fills the shown content, an untouched copy as merge
 * base, the version and a hash; later edits are noticed by comparing hashes. Saving sends the
 * content with its version. When the database answers with a conflict, the stored playlist is
 * merged with the base and the shown content, and the save is tried again. A network message about
 * a foreign change starts the same merge without saving. Questions to the user go through
 * replaceable callbacks, with dialogs as the default.
 */
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/DBTools.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/MergePlaylistsForm.h"
#include "Playlist/Playlists/PlaylistMerger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBPlaylistEditor", iText);
}

TSaveQuestionAnswer AskSave(QWidget* iParent)
{
    const auto answer = QMessageBox::question(iParent, QGuiApplication::applicationDisplayName(),
                                              Tr("Playlist has been modified. Save it?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return TSaveQuestionAnswer::Yes;
    if (answer == QMessageBox::No)
        return TSaveQuestionAnswer::No;
    return TSaveQuestionAnswer::Cancel;
}

// Shows one button for each way out and returns the choice belonging to the one clicked.
TPlaylistConflictChoice AskConflict(QWidget* iParent, const TPlaylistVersionInfo& iTheirs)
{
    QMessageBox box(iParent);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setIcon(QMessageBox::Warning);
    box.setText(Tr("Conflict detected"));
    box.setInformativeText(PlaylistConflictText(iTheirs));
    const std::pair<const char*, TPlaylistConflictChoice> buttons[] = {
        {"Save anyway (discard changes from other person)", TPlaylistConflictChoice::SaveAnyway},
        {"Discard my changes", TPlaylistConflictChoice::DiscardMine},
        {"Keep both changes", TPlaylistConflictChoice::KeepBoth},
        {"View changes and resolve manually", TPlaylistConflictChoice::ResolveManually},
        {"Cancel", TPlaylistConflictChoice::Cancel},
    };
    std::vector<std::pair<QAbstractButton*, TPlaylistConflictChoice>> added;
    for (const auto& [caption, choice] : buttons) {
        QPushButton* button = box.addButton(Tr(caption), choice == TPlaylistConflictChoice::Cancel
                                                             ? QMessageBox::RejectRole
                                                             : QMessageBox::AcceptRole);
        // The first button added becomes the default, so the order of the table above matters.
        if (added.empty())
            box.setDefaultButton(button);
        added.emplace_back(button, choice);
    }
    box.exec();
    // Several buttons share the accept role and exec() gives no usable code for custom buttons, so
    // the clicked one is found by its pointer. If none matches, the result is Cancel.
    for (const auto& [button, choice] : added)
        if (box.clickedButton() == button)
            return choice;
    return TPlaylistConflictChoice::Cancel;
}

} // namespace

QString PlaylistConflictText(const TPlaylistVersionInfo& iTheirs)
{
    // Each value is filled into its own line before joining, so a "%1" inside a user or computer
    // name stays as it is.
    return QStringList{Tr("The playlist was modified by another user."),
                       QString(),
                       Tr("User: %1").arg(iTheirs.EditUser),
                       Tr("Computer: %1").arg(iTheirs.EditComputer),
                       Tr("Date/time: %1").arg(FormatDateTimeEx(QStringLiteral("dddddd tt"), true, iTheirs.EditTime)),
                       Tr("Version: %1").arg(iTheirs.Version),
                       QString(),
                       Tr("Some items where modified by both parties. How do you want to handle these changes?")}
        .join(u'\n');
}

TDBPlaylistEditor::TDBPlaylistEditor(IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation)
    : fInstance(iInstance)
    , fAccess(iAccess)
    , fFacade(QueryForced<TDBAccess>(iAccess).Get())
    , fCurrentStation(iStation)
{
    fMainContent = MakeInstanceObject<TDBMainPlaylist>(iInstance, iAccess);
    fMainContent->SetCurrentStation(iStation);
    // Content and fMainContent are the same object. Loads and merges therefore assign into it
    // rather than replace it, which would separate the two.
    fInfo.Content = fMainContent;
    fInfo.OrigContent = MakeInstanceObject<TDBPlaylist>(iInstance, iAccess);
    fInfo.Attributes = MakeRef<TStringsAdapter>();
    OnAskSave = [this] { return AskSave(DialogParent); };
    OnConflict = [this](const TPlaylistVersionInfo& iTheirs) { return AskConflict(DialogParent, iTheirs); };
    // The form works on the merger passed in, so an accepted dialog leaves its decisions there for
    // the second merge attempt.
    OnResolveManually = [this](TPlaylistMerger& iMerger) {
        TMergePlaylistsForm form(DialogParent, &iMerger, nullptr, fInstance);
        return form.exec() == QDialog::Accepted;
    };
    OnError = [this](const QString& iText) {
        QMessageBox::critical(DialogParent, QGuiApplication::applicationDisplayName(), iText);
    };
}

TDBPlaylistEditor::~TDBPlaylistEditor() = default;

void TDBPlaylistEditor::ApplyBacktimingSettings(bool iFixedTimeHardWait, bool iFixedTimeSoftWait)
{
    // The set is built afresh on each call, so a flag passed as false is left out of it.
    TBacktimingOptions options;
    if (iFixedTimeHardWait)
        options.Include(btoWaitHard);
    if (iFixedTimeSoftWait)
        options.Include(btoWaitSoft);
    fInfo.Content->SetBacktimingOptions(options);
}

// Values count days, so times 24 gives hours: 45000.53 (12:43) becomes 1080012.72, is rounded to
// 1080013 and comes back as 13:00. Snapping also gives equal hours the same value, which the == in
// LoadSlot depends on.
TDateTime TDBPlaylistEditor::SnapToHour(TDateTime iSlot)
{
    // nearbyint rounds half to even under the default rounding mode.
    return TDateTime(std::nearbyint(iSlot.Value() * 24.0) / 24.0);
}

// Returns false when the slot is already shown or the user keeps the unsaved changes; failed reads
// throw. With iForce neither is checked and unsaved edits are replaced, so the caller must have
// asked before.
bool TDBPlaylistEditor::LoadSlot(TDateTime iSlot, int iSubPlaylist, bool iForce)
{
    const TDateTime slot = SnapToHour(iSlot);
    if (!iForce) {
        if (slot == fPlaylistSlot && iSubPlaylist == fSubPlaylist)
            return false;
        if (!SaveChangesGuard())
            return false;
    }
    // Everything is read first; slot and sub-playlist change only when the
    // whole load succeeded.
    TPlaylistVersionInfo version;
    const TRef<IPlaylist> fresh = fAccess->GetPlaylist(slot, fCurrentStation, iSubPlaylist, version);
    fresh->HandleDynamicContent(false);
    // Mixing happens before the hash is taken, so its adjustments do not count as a user's change.
    if (fresh->GetAutoAutoMix())
        fresh->AutoMix();
    const TRef<IStrings> attributes = fFacade->GetPlaylistAttributes(fCurrentStation, slot);

    fPlaylistSlot = slot;
    fSubPlaylist = iSubPlaylist;
    fInfo.Content->Assign(fresh.Get());
    // The base keeps copies: edits of the shown items must not reach it.
    fInfo.OrigContent->AssignCopy(fresh.Get());
    fInfo.VersionInfo = version;
    fInfo.Hash = fInfo.Content->GetHash(0);
    fInfo.HashDiffers = false;
    fInfo.Attributes->Assign(attributes.Get());
    fInfo.AttributesChanged = false;
    return true;
}

bool TDBPlaylistEditor::SaveChangesGuard()
{
    if (!fInfo.Changed())
        return true;
    switch (OnAskSave()) {
    case TSaveQuestionAnswer::Yes:
        return Save();
    case TSaveQuestionAnswer::No:
        // The change marks stay set on "No". If the load that follows throws, the edits are still
        // there and still known as unsaved.
        return true;
    case TSaveQuestionAnswer::Cancel:
        break;
    }
    return false;
}

bool TDBPlaylistEditor::ChangeStation(const QString& iStation)
{
    if (!SaveChangesGuard())
        return false;
    fCurrentStation = iStation;
    fInfo.Content->SetCurrentStation(iStation);
    // Slot and sub-playlist are the same as before, so without force LoadSlot would return at
    // once. The question about unsaved changes has already been answered above.
    return LoadSlot(fPlaylistSlot, fSubPlaylist, true);
}

void TDBPlaylistEditor::ContentChanged()
{
    // Once set, the mark stays until a load or save, even if the edit is undone; this also spares
    // hashing on every further change.
    if (!fInfo.HashDiffers && fInfo.Content->GetHash(0) != fInfo.Hash)
        fInfo.HashDiffers = true;
}

void TDBPlaylistEditor::AttributesEdited()
{
    // Attributes live outside the content and its hash, so they need a mark of their own.
    fInfo.AttributesChanged = true;
}

bool TDBPlaylistEditor::Save()
{
    for (;;) {
        // The stamp must be made anew in each pass, because a merge replaces the version. If
        // version 5 was loaded and 6 is stored meanwhile, the first try conflicts, the merge takes
        // over 6 and the second try sends 6.
        TPlaylistVersionInfo stamp = fInfo.VersionInfo;
        stamp.EditUser = GetLocalUserName();
        stamp.EditComputer = GetLocalComputerName();
        stamp.EditTime = TDateTime::Now();
        try {
            fFacade->SavePlaylistEx(fCurrentStation, fPlaylistSlot, fSubPlaylist, fInfo.Content.Get(), stamp, false);
        } catch (const EDBBackendException& e) {
            // Only 409 means that someone else saved first; other errors go to the caller with the
            // change marks untouched.
            if (e.Code() != 409)
                throw;
            if (!MergeWithStored())
                return false;
            continue;
        }
        // What was just saved is now the common state, so it becomes the base of the next merge.
        fInfo.OrigContent->AssignCopy(fInfo.Content.Get());
        fInfo.VersionInfo = stamp;
        fInfo.Hash = fInfo.Content->GetHash(0);
        fInfo.HashDiffers = false;
        if (fInfo.AttributesChanged) {
            fFacade->SavePlaylistAttributes(fCurrentStation, fPlaylistSlot, fInfo.Attributes.Get());
            // Cleared after the call, so that a failed write leaves the attributes marked for the
            // next save.
            fInfo.AttributesChanged = false;
        }
        return true;
    }
}

// False means either that nothing had changed or that the save did not go through. A conflict may
// still call OnConflict from here.
bool TDBPlaylistEditor::AutoSave()
{
    if (!fInfo.Changed())
        return false;
    try {
        return Save();
    } catch (...) {
        // The next run tries again; the playlist stays changed.
        return false;
    }
}

// Three-way merge of the base, our content and the stored playlist. Until a merge has succeeded
// nothing in fInfo is touched, so cancelling leaves the editor as it was.
bool TDBPlaylistEditor::MergeWithStored()
{
    TPlaylistVersionInfo theirsVersion;
    const TRef<IPlaylist> theirs = fAccess->GetPlaylist(fPlaylistSlot, fCurrentStation, fSubPlaylist, theirsVersion);
    TPlaylistMerger merger(fInstance, 3);
    merger.SetPlaylist(msBase, fInfo.OrigContent.Get());
    merger.SetPlaylist(msOurs, fInfo.Content.Get());
    merger.SetPlaylist(msTheirs, theirs.Get());
    merger.Diff();
    // The play state always follows the stored side.
    merger.AutoResolve(icState, crTheirs);
    TRef<IPlaylist> merged;
    if (!merger.TryMerge(merged)) {
        switch (OnConflict(theirsVersion)) {
        case TPlaylistConflictChoice::SaveAnyway:
            merger.AutoResolve(icItem, crOurs);
            break;
        case TPlaylistConflictChoice::DiscardMine:
            merger.AutoResolve(icItem, crTheirs);
            break;
        case TPlaylistConflictChoice::KeepBoth:
            merger.AutoResolve(icItem, crBoth);
            break;
        case TPlaylistConflictChoice::ResolveManually:
            if (!OnResolveManually(merger))
                return false;
            break;
        case TPlaylistConflictChoice::Cancel:
            return false;
        }
        // Manual resolving can leave conflicts open, so the second attempt may fail as well.
        if (!merger.TryMerge(merged)) {
            ShowError(Tr("Something went wrong during merge, aborting."));
            return false;
        }
    }
    fInfo.Content->Assign(merged.Get());
    // The stored playlist becomes the base, not the merged one: if they added D and we added C,
    // only C then remains as our change against it. Their version goes with it, or the next save
    // would conflict again.
    fInfo.OrigContent->AssignCopy(theirs.Get());
    fInfo.VersionInfo = theirsVersion;
    // The hash stays: the merged content goes out with the next save.
    ContentChanged();
    return true;
}

// True means the shown content was merged and needs a refresh; it is not saved yet. A message that
// does not concern this slot and an abandoned merge both give false.
bool TDBPlaylistEditor::HandleNetworkMessage(const TMessageRec& iMessage)
{
    if (!IsPlaylistChangeWithOtherVersion(iMessage, fAccess->GetDatabaseID(), fSubPlaylist, fInfo.VersionInfo,
                                          fPlaylistSlot))
        return false;
    return MergeWithStored();
}

void TDBPlaylistEditor::ShowError(const QString& iText) const
{
    if (OnError)
        OnError(iText);
}
