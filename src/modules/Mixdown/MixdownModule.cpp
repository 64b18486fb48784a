/*
 * Brings a playlist from a caller on whichever thread to the modal mixdown dialog. The work moves
 * to the GUI thread first if needed; there the playlist is filtered, the user is asked about items
 * that were left out, and the dialog opens on the rest. The question, the message and the dialog
 * are virtual methods, so the decisions between them can run without windows.
 */
#include "modules/Mixdown/MixdownModule.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/Mixdown/BassMixdown.h"
#include "modules/Mixdown/Mixdown.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include <exception>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TMixdownModule, [](TClassInfoBuilder<TMixdownModule>& b) {
    b.Implements<IMixdownModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Mixdown")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Mixdown")));
})

TMixdownModule::TMixdownModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TMixdownModule::~TMixdownModule() = default;

QString TMixdownModule::IgnoreQuestion(const QStringList& iSummaries)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = Tr("The following items are not suitable for mixdown:") + crlf + crlf;
    for (const QString& summary : iSummaries)
        text += summary + crlf;
    return text + crlf + Tr("Ignore them and continue?");
}

void TMixdownModule::MixdownPlaylistInteractive(IPlaylist* iPlaylist)
{
    if (!iPlaylist)
        throw EMessage(Tr("No playlist given"));
    QCoreApplication* application = QCoreApplication::instance();
    // The cast fails for a missing application as well as for one without a GUI, so application
    // can be dereferenced below.
    if (!qobject_cast<QApplication*>(application))
        throw EMessage(Tr("The mixdown dialog needs the program's window."));
    // A blocking queued call to the caller's own thread would deadlock, so the GUI thread runs the
    // steps directly.
    if (QThread::currentThread() == application->thread()) {
        RunInteractive(iPlaylist);
        return;
    }
    // A script on its own thread: the windows open on the GUI thread, and
    // the script waits until the dialog has closed.
    std::exception_ptr error;
    const TRef<IPlaylist> playlist(iPlaylist);
    QMetaObject::invokeMethod(
        application,
        [&] {
            // An exception must not escape into Qt's event loop; it is stored and raised again on
            // the waiting thread.
            try {
                RunInteractive(playlist.Get());
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TMixdownModule::RunInteractive(IPlaylist* iPlaylist)
{
    QStringList ignored;
    const TRef<IPlaylist> items = FilterMixdownItems(Instance(), iPlaylist, ignored);
    if (!ignored.isEmpty() && !Confirm(IgnoreQuestion(ignored)))
        return;
    // Tested after the question: a playlist of nothing but unsuitable items first gets the
    // question and, after a yes, this message.
    if (items->GetCount() == 0) {
        ShowMessage(Tr("Playlist is empty."));
        return;
    }
    RunDialog(items.Get());
}

bool TMixdownModule::Confirm(const QString& iQuestion)
{
    return ConfirmYesNo(iQuestion, true);
}

void TMixdownModule::ShowMessage(const QString& iText)
{
    QMessageBox::information(nullptr, QCoreApplication::applicationName(), iText);
}

void TMixdownModule::RunDialog(IPlaylist* iPlaylist)
{
    TBassMixdownForm form(nullptr, Instance(), nullptr, iPlaylist);
    form.exec();
}
