/*
 * Declares, as attributes of the module's class, which classes and forms the core provides, and
 * keeps the live-feed nodes in the record routing between Initialize and Finalize. The class lists
 * come from the subsystems' own functions, so a class added to one of those lists is provided
 * without a change here.
 */
#include "CoreModule.h"

#include "Actions/ActionClasses.h"
#include "Actions/Forms/ActionConfigForms.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DatabaseClasses.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "logging/Forms/SystemLogInterfaceConfigForms.h"
#include "logging/SystemLogInterfaces.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QCoreApplication>

namespace {

QString Translated(const char* iText)
{
    // The lookup uses the context "Kestrova"; a text without a translation comes back as it is.
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TCoreModule, [](TClassInfoBuilder<TCoreModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Core")));
    for (const TClass itemClass : ItemModelClasses())
        b.Attribute(ProvidesClassAttribute(itemClass, 0));
    for (const TClass storageClass : PlaylistStorageClasses())
        b.Attribute(ProvidesClassAttribute(storageClass, 0));
    for (const TClass actionClass : ActionClasses())
        b.Attribute(ProvidesClassAttribute(actionClass, 0));
    for (const TClass databaseClass : DatabaseClasses())
        b.Attribute(ProvidesClassAttribute(databaseClass, 0));
    // The entries of the standard attribute lists (the instance's and each
    // library's), made by class when a list is read.
    b.Attribute(ProvidesClassAttribute(ClassOf<TStandardAttribute>(), 0));
    for (const TClass formClass : ActionFormClasses() + SystemLogOutputFormClasses())
        b.Attribute(ProvidesFormAttribute(formClass, 0));
    // The system log outputs, in every run mode whose system log is persistent.
    b.Attribute(ProvidesClassAttribute(ClassOf<TFileSystemLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEventLogSystemLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmailSystemLogInterface>(), 0));
})

void TCoreModule::Initialize()
{
    TModule::Initialize();
    IRecordAudioRouting* routing = Instance()->GetRecordRouting();
    // An instance without record routing gets no nodes, and the module still counts as
    // initialized.
    if (!routing)
        return;
    // Numbering starts at 1: the first node is "LiveFeed_Input1", shown untranslated as "Live
    // Feed\Live Feed Input 1". The name stays the same in every language, as only the caption is
    // translated.
    for (int n = 1; n <= cLiveFeedInputCount; ++n)
        routing->AddRecordNode(QStringLiteral("LiveFeed_Input%1").arg(n), QString(), QStringLiteral("NOAUDIO"),
                               Translated("Live Feed") + u'\\' + Translated("Live Feed Input %1").arg(n), 10, {});
}

void TCoreModule::Finalize()
{
    // The prefix without a number covers every node Initialize added, so this must change together
    // with the names there. The routing is asked for again, since the instance may have none.
    if (IRecordAudioRouting* routing = Instance()->GetRecordRouting())
        routing->DeleteNodesByPrefix(QStringLiteral("LiveFeed_Input"));
    TModule::Finalize();
}
