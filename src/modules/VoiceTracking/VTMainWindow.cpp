/*
 * Runs a voice-track session from the command line: one playlist file is loaded, the recorder is
 * shown on its first two items, and the result goes into a second file. Run turns the parameter
 * strings into a list and hands them to RunVoiceTrackMode, which reports success by its return
 * value. The recorder changes the loaded playlist in place, so saving has to follow its return.
 * Usage and load errors go to the message callback and end the run before a recorder exists.
 */
#include "modules/VoiceTracking/VTMainWindow.h"

#include "Classes/Instance/InstanceData.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/VoiceTracking/VTRecorderForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTextStream>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

void ShowModeMessage(const QString& iText, bool iError)
{
    QTextStream(stderr) << iText << Qt::endl;
    // Message boxes need a QApplication; under a plain QCoreApplication the text goes to stderr
    // alone.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (iError)
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), iText);
        else
            QMessageBox::information(nullptr, QCoreApplication::applicationName(), iText);
    }
}

} // namespace

KV_DEFINE_CLASS(TVTMainWindow, [](TClassInfoBuilder<TVTMainWindow>&) {})

bool RunVoiceTrackMode(IInstanceData* iInstance, const QStringList& iParameters,
                       const std::function<int(TVTRecorderForm&)>& iShow,
                       const std::function<void(const QString&, bool)>& iMessage)
{
    const auto message = iMessage ? iMessage : ShowModeMessage;
    if (iParameters.size() != 1) {
        message(QStringLiteral("Usage: -mode vt <playlist filename>"), false);
        return false;
    }
    const QString fileName = iParameters.first();
    TRef<IPlaylist> playlist;
    try {
        playlist = iInstance->GetFactory()->CreatePlaylistFromFile(fileName);
    } catch (const Exception& e) {
        message(Tr("Error loading %1: %2").arg(fileName, e.Message()), true);
        return false;
    }
    // Fewer than two items is no error: the missing neighbour stays null, and an empty playlist
    // gives a recorder with neither A nor B.
    const TRef<IPlaylistItem> a = playlist->GetCount() > 0 ? playlist->GetItem(0) : TRef<IPlaylistItem>();
    const TRef<IPlaylistItem> b = playlist->GetCount() > 1 ? playlist->GetItem(1) : TRef<IPlaylistItem>();
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova ") + Tr("Voice Track Recorder"));
    TRef<IFilePlaylistItem> voice;
    if (!RunVoiceTrackRecorder(iInstance, nullptr, playlist.Get(), a.Get(), b.Get(), voice, iShow))
        return false;
    // Saved beside the given file under the whole given name.
    playlist->SaveToFile(fileName + QStringLiteral("-vt.kvp"));
    return true;
}

void TVTMainWindow::Run(const IStrings* iParameters)
{
    ApplyRemoteSessionBuffering();
    QStringList parameters;
    for (int i = 0; iParameters && i < iParameters->GetCount(); ++i)
        parameters.append(iParameters->GetItem(i));
    SetExitCode(RunVoiceTrackMode(Instance(), parameters) ? 1 : 0);
}
