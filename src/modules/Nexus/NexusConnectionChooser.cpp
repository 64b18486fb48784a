/*
 * Keeps one process-wide chooser callback behind a mutex and builds the texts and IDs that name a
 * connection in a choice.
 */
#include "modules/Nexus/NexusConnectionChooser.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Foundation/Exceptions.h"
#include "modules/Nexus/NexusIntf.h"

#include <QMutex>

namespace {

QMutex gChooserLock;
TNexusConnectionChooser gChooser;

} // namespace

void SetNexusConnectionChooser(TNexusConnectionChooser iChooser)
{
    const QMutexLocker locker(&gChooserLock);
    gChooser = std::move(iChooser);
}

bool ChooseNexusConnection(const QString& iCaption, const QStringList& iCaptions, int iInitialIndex, int& oIndex)
{
    TNexusConnectionChooser chooser;
    {
        // The callback is copied under the lock and called after its release, so an open dialog
        // does not block SetNexusConnectionChooser and the callback may even install another one.
        const QMutexLocker locker(&gChooserLock);
        chooser = gChooser;
    }
    if (!chooser)
        throw EMessage(QStringLiteral("%1: no selection dialog is available here.").arg(iCaption));
    return chooser(iCaption, iCaptions, iInitialIndex, oIndex);
}

QString NexusConnectionChoiceCaption(const INexusBackendSettings* iSettings)
{
    return QStringLiteral("%1 - %2").arg(RedactURL(iSettings->GetURL()), NexusStationIDOf(iSettings));
}

QString NexusStationIDOf(const INexusBackendSettings* iSettings)
{
    return iSettings->GetStationConfig(nstDefault).ID;
}
