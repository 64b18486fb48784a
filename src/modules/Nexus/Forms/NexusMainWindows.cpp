/*
 * Runs both modes as straight sequences of server calls and user questions, the questions going
 * through TNexusRunModeHooks. The Run overrides set up the application, then pass the parameters
 * and default hooks to RunImporter or RunEditor. These first get one enabled connection from
 * SelectBackendSettings and build a TNexusBackend on it. The importer takes the server's file
 * names away from the folder walk and imports what is picked; the editor turns a song into a
 * playlist item, has it edited and saves it. A false from a choosing or editing step ends the run
 * before anything is written.
 */
#include "modules/Nexus/Forms/NexusMainWindows.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Tools/SelectItemForm.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "modules/Nexus/Forms/SelectItems2Form.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusConnectionChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTextStream>

#include <algorithm>

KV_DEFINE_CLASS(TBaseNexusMainWindow, [](TClassInfoBuilder<TBaseNexusMainWindow>&) {})
KV_DEFINE_CLASS(TNexusImporterMainWindow, [](TClassInfoBuilder<TNexusImporterMainWindow>&) {})
KV_DEFINE_CLASS(TNexusEditorMainWindow, [](TClassInfoBuilder<TNexusEditorMainWindow>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Gives null when there is no parent or the parent creates no indicator, so a Progress hook that
// shows nothing needs no special case in the callers. The caller holds the result for as long as
// the step runs.
TRef<IProgressIndicatorAccess> StartStep(IProgressIndicatorAccess* iParent, const QString& iTitle)
{
    if (!iParent)
        return {};
    const TRef<IProgressIndicator> step = iParent->CreateProgressIndicator(iTitle, true, acAlways);
    return step ? step->StartProgress() : TRef<IProgressIndicatorAccess>();
}

// Skipped wherever they are: the folders other systems leave beside audio.
bool IsSystemFolder(const QString& iName)
{
    return iName.compare(QStringLiteral(".appledouble"), Qt::CaseInsensitive) == 0
           || iName.compare(QStringLiteral("$recycle.bin"), Qt::CaseInsensitive) == 0;
}

// The slash keeps sibling folders out: with the base /audio, /audio/x.mp3 is inside but
// /audio2/x.mp3 is not. Both paths must be canonical, as only text is compared. A broken link has
// an empty canonical path and so counts as outside.
bool IsInside(const QString& iCanonicalBase, const QString& iCanonicalPath)
{
    return iCanonicalPath == iCanonicalBase || iCanonicalPath.startsWith(iCanonicalBase + u'/');
}

// Walks depth first and appends in name order within each folder. Canonical paths serve only to
// judge links and repeats; the results are built from iFolder as given, so they keep the spelling
// of the base folder that RunImporter also puts before the server's names.
void Walk(IFactory* iFactory, const QString& iCanonicalBase, const QString& iFolder, int iDepth, QSet<QString>& ioWalked,
          QStringList& oFiles)
{
    // A folder reached again through a link is walked once: no circles, no doubles.
    const QString canonical = QFileInfo(iFolder).canonicalFilePath();
    if (ioWalked.contains(canonical))
        return;
    ioWalked.insert(canonical);
    // System also lists pipes, sockets and devices on Unix; the isFile test below leaves them out.
    const QFileInfoList entries =
        QDir(iFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                    QDir::Name);
    for (const QFileInfo& entry : entries) {
        // A link counts by where it leads: never out of the audio folder.
        if (entry.isSymLink() && !IsInside(iCanonicalBase, entry.canonicalFilePath()))
            continue;
        if (entry.isDir()) {
            // The base folder has depth 0, so a folder at depth 63 still leads into depth 64,
            // whose files are taken but whose subfolders are not entered.
            if (!IsSystemFolder(entry.fileName()) && iDepth < TBaseNexusMainWindow::cMaxFolderDepth)
                Walk(iFactory, iCanonicalBase, entry.filePath(), iDepth + 1, ioWalked, oFiles);
        } else if (entry.isFile() && iFactory->IsAudioFile(entry.filePath())) {
            oFiles.append(entry.filePath());
        }
    }
}

// The importer's own window icon (the program ships no picture files): a
// round badge with the letter N.
QIcon ImporterIcon()
{
    QPixmap picture(64, 64);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x6f, 0xb5));
    painter.setPen(Qt::NoPen);
    // 60 pixels from offset 2 leave 2 free on each side of the 64, room for the smoothed edge.
    painter.drawEllipse(2, 2, 60, 60);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(38);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("N"));
    return QIcon(picture);
}

} // namespace

// The hooks keep iInstance as a plain pointer, so the instance must outlive them.
TNexusRunModeHooks TNexusRunModeHooks::Defaults(IInstanceData* iInstance)
{
    TNexusRunModeHooks hooks;
    hooks.ShowMessage = [](const QString& iMessage) {
        // Also on standard output, for whoever started the mode from a script.
        QTextStream(stdout) << iMessage << Qt::endl;
        // The box blocks until it is closed, so the text above is flushed first. The title is read
        // at this moment and thus shows the application name that Run has set.
        QMessageBox::information(nullptr, QCoreApplication::applicationName(), iMessage);
    };
    hooks.SelectConnection = [](const QStringList& iCaptions, int& oIndex) {
        return SelectSingleItem(Tr("Select Nexus API"), iCaptions, oIndex, 0);
    };
    hooks.SelectFiles = [](const QStringList& iFiles, QList<int>& oChosen) {
        TSelectItems2Form form;
        form.SetItems(iFiles);
        form.SelectAll();
        if (form.exec() != QDialog::Accepted)
            return false;
        // Asking row by row gives the rows in rising order, however the user clicked them.
        for (int i = 0; i < iFiles.size(); ++i)
            if (form.GetSelected(i))
                oChosen.append(i);
        return true;
    };
    hooks.EditItem = [iInstance](IPlaylistItem* iItem) {
        // The dialog frees itself when it closes.
        QPointer<TEditPlaylistItemForm> dialog =
            new TEditPlaylistItemForm(nullptr, iInstance, nullptr, iItem, omDefault, false, false, false);
        dialog->setModal(true);
        // Only the return value of exec is used, so the dialog is not touched after it has closed.
        return dialog->exec() == QDialog::Accepted;
    };
    hooks.Progress = [iInstance](const QString& iTitle) -> TRef<IProgressIndicator> {
        return MakeRef<TProgressFormIndicator>(nullptr, true, acAlways, iTitle, nullptr, iInstance);
    };
    return hooks;
}

// Completes a partly filled set on a copy and leaves this one as it is. RunImporter and RunEditor
// call their hooks without testing them, and calling an empty std::function throws, so a partial
// set has to pass through here first.
TNexusRunModeHooks TNexusRunModeHooks::WithDefaults(IInstanceData* iInstance) const
{
    TNexusRunModeHooks hooks = *this;
    const TNexusRunModeHooks defaults = Defaults(iInstance);
    if (!hooks.ShowMessage)
        hooks.ShowMessage = defaults.ShowMessage;
    if (!hooks.SelectConnection)
        hooks.SelectConnection = defaults.SelectConnection;
    if (!hooks.SelectFiles)
        hooks.SelectFiles = defaults.SelectFiles;
    if (!hooks.EditItem)
        hooks.EditItem = defaults.EditItem;
    if (!hooks.Progress)
        hooks.Progress = defaults.Progress;
    return hooks;
}

// A null list gives no parameters, the same as an empty one.
QStringList TBaseNexusMainWindow::ParameterList(const IStrings* iParameters)
{
    QStringList parameters;
    for (int i = 0; iParameters && i < iParameters->GetCount(); ++i)
        parameters.append(iParameters->GetItem(i));
    return parameters;
}

// A name given with "-database" decides alone; without one, a single enabled connection is taken
// unasked, and only then does iAllowChoice count. With A and B enabled, naming B gives B, naming C
// gives a message, and naming none asks in the importer but ends the editor with a message.
bool TBaseNexusMainWindow::SelectBackendSettings(IInstanceData* iInstance, const QStringList& iParameters,
                                                 bool iAllowChoice, TRef<INexusBackendSettings>& oSettings,
                                                 const TNexusRunModeHooks& iHooks)
{
    // Cleared first, so that a false never leaves an earlier connection in the caller's variable.
    oSettings = {};
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    const TRef<INexusBackendSettingsList> list = modules->Find<INexusModule>(true)->GetBackends();
    QList<TRef<INexusBackendSettings>> enabled;
    for (int i = 0; i < list->GetCount(); ++i) {
        const TRef<INexusBackendSettings> settings = list->GetItem(i);
        // Clones are collected, so the run holds objects apart from those in the module's list.
        if (settings->GetEnabled())
            enabled.append(QueryForced<INexusBackendSettings>(settings->Clone().Get()));
    }
    if (enabled.isEmpty()) {
        iHooks.ShowMessage(Tr("There are no Nexus backends configured."));
        return false;
    }
    QString wanted;
    bool named = false;
    // Stopping one short of the end makes a trailing "-database" without a value count as not
    // given. Of several, the first wins.
    for (int i = 0; i + 1 < iParameters.size(); ++i)
        if (iParameters[i] == QStringLiteral("-database")) {
            wanted = iParameters[i + 1];
            // Kept apart from the text, so that an empty value still counts as a name given and
            // does not fall through to the choice.
            named = true;
            break;
        }
    if (named) {
        const QString lower = wanted.toLower();
        // The first match in list order wins, whichever of the three forms it matched by.
        for (const TRef<INexusBackendSettings>& settings : enabled)
            if (lower == NexusStationIDOf(settings.Get()).toLower() || lower == settings->GetAlias().toLower()
                || lower == (settings->GetFullURL() + NexusStationIDOf(settings.Get())).toLower()) {
                oSettings = settings;
                return true;
            }
        // The name as given, but a URL's user information never shows.
        iHooks.ShowMessage(Tr("Unknown database: %1").arg(RedactURL(wanted)));
        return false;
    }
    if (enabled.size() == 1) {
        oSettings = enabled.first();
        return true;
    }
    if (!iAllowChoice) {
        iHooks.ShowMessage(Tr("Database was not specified."));
        return false;
    }
    QStringList captions;
    for (const TRef<INexusBackendSettings>& settings : enabled)
        captions.append(NexusConnectionChoiceCaption(settings.Get()));
    // Starts outside the list, so a chooser that returns true without setting a row is treated as
    // a cancel.
    int index = -1;
    if (!iHooks.SelectConnection(captions, index) || index < 0 || index >= enabled.size())
        return false;
    oSettings = enabled[index];
    return true;
}

QStringList TBaseNexusMainWindow::FindAudioFiles(IInstanceData* iInstance, const QString& iBaseFolder)
{
    QStringList files;
    // A folder that does not exist has no canonical path and gives an empty list, not an error.
    const QString base = QFileInfo(iBaseFolder).canonicalFilePath();
    if (base.isEmpty())
        return files;
    QSet<QString> walked;
    Walk(iInstance->GetFactory(), base, iBaseFolder, 0, walked, files);
    return files;
}

void TBaseNexusMainWindow::RunImporter(IInstanceData* iInstance, const QStringList& iParameters,
                                       const TNexusRunModeHooks& iHooks)
{
    TRef<INexusBackendSettings> settings;
    if (!SelectBackendSettings(iInstance, iParameters, true, settings, iHooks))
        return;
    // The master station goes first if it has an ID. The field check and the song query below both
    // use this choice.
    const TNexusStationType station = settings->GetStationConfig(nstMaster).ID.isEmpty() ? nstDefault : nstMaster;
    if (settings->GetAudioPath().isEmpty()) {
        iHooks.ShowMessage(Tr("Error: Audio folder is not set."));
        return;
    }
    // 0 stands for a field without mapping. Without file names from the server, no file could be
    // recognized as already known.
    if (settings->GetStationConfig(station).FixedFields[nffFilename] == 0) {
        iHooks.ShowMessage(Tr("Error: Filename field is not mapped."));
        return;
    }
    TNexusBackend backend(iInstance, settings.Get());
    QString baseFolder = settings->GetAudioPath();
    if (!baseFolder.endsWith(u'/'))
        baseFolder += u'/';
    // Brings the server's names into the form the walk yields: with the folder /audio, the
    // relative name Pop/a.mp3 becomes /audio/Pop/a.mp3. Without the slash added above it would be
    // /audioPop/a.mp3 and match nothing. Absolute names are compared as they are.
    const QString prefix = settings->GetAbsoluteFilenames() ? QString() : baseFolder;

    QStringList offered;
    {
        // The enclosing block releases this display before SelectFiles is called.
        const TRef<IProgressIndicator> progress = iHooks.Progress(Tr("Loading..."));
        const TRef<IProgressIndicatorAccess> access = progress ? progress->StartProgress() : TRef<IProgressIndicatorAccess>();
        QSet<QString> known;
        {
            const TRef<IProgressIndicatorAccess> step = StartStep(access.Get(), Tr("Retrieving existing songs..."));
            // Asks for the file name field alone, as nothing else is compared; the empty callback
            // adds nothing to the request.
            for (const TSong& song : backend.QuerySongs([](ISXMLNode*) {}, station, true, TNexusFixedFields{nffFilename})) {
                const QString name = song.Data.Fixed(nffFilename);
                if (!name.isEmpty())
                    known.insert((prefix + name).toLower());
            }
        }
        const TRef<IProgressIndicatorAccess> step = StartStep(access.Get(), Tr("Looking for audio files..."));
        // Both sides are in lower case, so a file that differs from a known one only in case is
        // not offered.
        for (const QString& file : FindAudioFiles(iInstance, baseFolder))
            if (!known.contains(file.toLower()))
                offered.append(file);
        // The walk orders names only within a folder; this orders the full paths. It has to happen
        // before SelectFiles, since the chosen rows index this list.
        std::sort(offered.begin(), offered.end());
    }

    QList<int> chosen;
    // A cancel ends silently, while accepting without a selected row goes on and reports 0 files.
    if (!iHooks.SelectFiles(offered, chosen))
        return;
    int count = 0;
    {
        const TRef<IProgressIndicator> progress = iHooks.Progress(Tr("Importing..."));
        const TRef<IProgressIndicatorAccess> access =
            progress ? progress->StartProgressWithCount(chosen.size(), rmNumber) : TRef<IProgressIndicatorAccess>();
        IFactory* factory = iInstance->GetFactory();
        // The files are imported one at a time and exceptions are not caught here: one ends the
        // run, the remaining files are not tried and the closing count does not appear.
        for (const int index : chosen) {
            const QString& file = offered[index];
            const TRef<IProgressIndicatorAccess> step = StartStep(access.Get(), file);
            const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(file, factory->GetDefaultImportTasks());
            backend.ImportSong(backend.PlaylistItemToSongData(item.Get()),
                               TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask), true);
            ++count;
        }
    }
    iHooks.ShowMessage(Tr("%1 files imported.").arg(count));
}

void TBaseNexusMainWindow::RunEditor(IInstanceData* iInstance, const QStringList& iParameters,
                                     const TNexusRunModeHooks& iHooks)
{
    TRef<INexusBackendSettings> settings;
    if (!SelectBackendSettings(iInstance, iParameters, false, settings, iHooks))
        return;
    QString songID;
    for (int i = 0; i + 1 < iParameters.size(); ++i)
        if (iParameters[i] == QStringLiteral("-songid")) {
            songID = iParameters[i + 1];
            break;
        }
    // Covers a missing option, an option without a value and an empty value alike.
    if (songID.isEmpty()) {
        iHooks.ShowMessage(Tr("Song ID was not specified."));
        return;
    }
    TNexusBackend backend(iInstance, settings.Get());
    TSong song;
    // Only an unknown song is answered with a message; other exceptions go on to the caller.
    try {
        song = backend.GetSong(songID);
    } catch (const ENexusSongNotFound& e) {
        iHooks.ShowMessage(e.Message());
        return;
    }
    bool hasMetadata = false;
    const TRef<IPlaylistItem> item = backend.SongDataToPlaylistItem(song.Data, hasMetadata);
    if (!iHooks.EditItem(item.Get()))
        return;
    // Only Data is replaced, so whatever else GetSong filled in goes back with the save.
    song.Data = backend.PlaylistItemToSongData(item.Get());
    backend.SaveSong(song, TNexusFixedFields::FromMask(TNexusBackend::cAllFixedFieldsMask), true, true);
}

void TNexusImporterMainWindow::Run(const IStrings* iParameters)
{
    ApplyRemoteSessionBuffering();
    QApplication::setWindowIcon(ImporterIcon());
    // Name and icon are set before RunImporter, so that the windows it opens already have them.
    QApplication::setApplicationName(Tr("Nexus Importer"));
    RunImporter(Instance(), ParameterList(iParameters), TNexusRunModeHooks::Defaults(Instance()));
}

void TNexusEditorMainWindow::Run(const IStrings* iParameters)
{
    ApplyRemoteSessionBuffering();
    QApplication::setApplicationName(Tr("Nexus Editor"));
    RunEditor(Instance(), ParameterList(iParameters), TNexusRunModeHooks::Defaults(Instance()));
}
