/*
 * Ties the cartwall module to the instance's configuration, command catalogue and audio routing.
 * Initialize works out the number of grid positions and hands it to RecreateDeviceConfig, which
 * removes the cartwall's routing nodes and adds them again from scratch. GetCommandList reads the
 * same two grid settings at each call and turns them into a player count of its own. The methods
 * keep nothing between calls; what they need comes from the instance.
 */
#include "Cartwall/CartwallModule.h"

#include "Cartwall/CartwallCommands.h"
#include "Cartwall/CartwallControl.h"
#include "Cartwall/CartwallItems.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString cMainCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("Cartwall");

// Joins the levels of a node's place with backslashes: {"Cartwall", "Player 3", "PFL device"}
// becomes Cartwall\Player 3\PFL device.
QString Path(const QStringList& iParts) { return iParts.join(QLatin1Char('\\')); }

} // namespace

KV_DEFINE_CLASS(TCartwallModule, [](TClassInfoBuilder<TCartwallModule>& b) {
    b.Implements<ICartwallModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Cartwall")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Cartwall")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TCartwallTrigger>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAudioCartwallItem>(), 0));
})

TCartwallModule::TCartwallModule(IInstanceData* iInstance) : TModule(iInstance) {}

TCartwallModule::~TCartwallModule() = default;

int TCartwallModule::ConfiguredPlayerCount() const
{
    IConfiguration* config = Instance()->GetConfig();
    // Without a configuration the count is 3, the same as the defaults below give (3 x 1). A
    // configured 4 x 2 gives 8.
    if (!config)
        return 3;
    const int width = config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountX"), 3);
    const int height = config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountY"), 1);
    return width * height;
}

void TCartwallModule::Initialize()
{
    // The base class goes first; the routing is then built once from the configuration, and later
    // changes of the grid need their own call of RecreateDeviceConfig.
    TModule::Initialize();
    RecreateDeviceConfig(ConfiguredPlayerCount());
}

TRef<IStrings> TCartwallModule::GetCommandList()
{
    IConfiguration* config = Instance()->GetConfig();
    // Stays 0 when the cartwall is switched off, so the catalogue is then asked for no players at
    // all. A missing configuration counts as switched on.
    int count = 0;
    if (!config || config->ReadOnOff(cMainCategory, cSection, QStringLiteral("Enabled"), true)) {
        const int width = config ? config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountX"), 3) : 3;
        const int height = config ? config->ReadInteger(cMainCategory, cSection, QStringLiteral("PlayerCountY"), 1) : 1;
        // Each side is limited by itself, to 1 at least: 0 x 4 gives 4 players, 40 x 2 gives 64.
        count = std::clamp(width, 1, 32) * std::clamp(height, 1, 32);
    }
    return CartwallCommandList(count);
}

void TCartwallModule::RecreateDeviceConfig(int iPlayerCount)
{
    IModuleList* modules = Instance()->GetModules();
    if (!modules)
        return;
    // The nodes live in the audio module's routing. Without that module there is nothing to keep
    // in line, so the method leaves quietly.
    const TRef<IBassAudioModule> audio = modules->Find<IBassAudioModule>(false);
    const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : nullptr;
    if (!routing)
        return;
    // Numbers from outside: a grid is at most 32 x 32.
    const int count = std::clamp(iPlayerCount, 0, 32 * 32);
    const QString cartwall = QStringLiteral("Cartwall");
    const QString onAir = QStringLiteral("ON AIR device");
    const QString pfl = QStringLiteral("PFL device");
    // The old nodes go first, so a grid that shrinks from 8 to 3 positions keeps no nodes for
    // positions 4 to 8.
    routing->DeleteNodesByPrefix(cartwall);
    const auto add = [&](const QString& iID, const QString& iDefault, const QStringList& iPath, int iPriority,
                         TPlaybackRoutingNodeClass iClass) {
        routing->AddPlaybackNode(iID, iDefault, QString(), Path(iPath), iPriority, iClass, {});
    };
    // The second argument names the node to fall back on, which makes a chain: Cartwall_3_PFL,
    // Cartwall_PFL, Cartwall_OnAir, Default. Nodes named by others are added before them.
    add(QStringLiteral("Cartwall_OnAir"), QStringLiteral("Default"), {cartwall, onAir}, 2, ncPlayback);
    add(QStringLiteral("Cartwall_PFL"), QStringLiteral("Cartwall_OnAir"), {cartwall, pfl}, 2, ncPFL);
    for (int n = 1; n <= count; ++n) {
        const QString player = QStringLiteral("Player %1").arg(n);
        add(QStringLiteral("Cartwall_%1_OnAir").arg(n), QStringLiteral("Cartwall_OnAir"), {cartwall, player, onAir}, 2,
            ncPlayback);
        add(QStringLiteral("Cartwall_%1_PFL").arg(n), QStringLiteral("Cartwall_PFL"), {cartwall, player, pfl}, 2,
            ncPFL);
    }
    const QString noNumber = QStringLiteral("Player without number");
    add(QStringLiteral("Cartwall_0_OnAir"), QStringLiteral("Cartwall_OnAir"), {cartwall, noNumber, onAir}, 2,
        ncPlayback);
    add(QStringLiteral("Cartwall_0_PFL"), QStringLiteral("Cartwall_PFL"), {cartwall, noNumber, pfl}, 2, ncPFL);
    // The nodes above exist with or without voice tracking; those below need its cartwall module.
    if (!modules->Contains<IVTCartwallModule>())
        return;
    const QString vt = QStringLiteral("Voice Tracking");
    add(QStringLiteral("Cartwall_VT"), QStringLiteral("Default"), {vt, cartwall}, 8, ncPlayback);
    for (int n = 1; n <= count; ++n)
        add(QStringLiteral("Cartwall_%1_VT").arg(n), QStringLiteral("Cartwall_VT"),
            {vt, cartwall, QStringLiteral("Player %1").arg(n)}, 8, ncPlayback);
    add(QStringLiteral("Cartwall_0_VT"), QStringLiteral("Cartwall_VT"), {vt, cartwall, noNumber}, 8, ncPlayback);
}

TRef<ICartwallControl> TCartwallModule::CreateCartwallControl()
{
    return MakeInstanceObject<TCartwallControl>(Instance());
}
