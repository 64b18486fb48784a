/*
 * Sets up one player of a playlist and mirrors it into the logic engine. The constructor derives
 * the names from the two indexes, and AfterConstruction joins the shared lock, reads the
 * configuration and declares the parameters in one update. From then on the end of an update with
 * changes publishes the current values, and a change of the PFL parameter comes back through
 * LogicParameterChanged.
 */
#include "Playout/OrdinaryPlayerControl.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Foundation/EnumHelpers.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>

namespace {

const QString cCategory = QStringLiteral("Kestrova");

} // namespace

QString DefaultPlayerCaption(int iIndex)
{
    // Index 2 gives "C" and 26 gives "26"; a negative index falls through to the number as well.
    if (iIndex >= 0 && iIndex < 26)
        return QString(QChar(u'A' + iIndex));
    return QString::number(iIndex);
}

QString DefaultPlayerColor(int iIndex)
{
    static const QString colors[] = {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Yellow"),
                                     QStringLiteral("Green")};
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // modulo: 5 gives 1 (Blue), -1 gives 3 (Green).
    return colors[((iIndex % 4) + 4) % 4];
}

KV_DEFINE_CLASS(TOrdinaryPlayerControl, [](TClassInfoBuilder<TOrdinaryPlayerControl>& b) {
    b.Implements<IPlaylistPlayerControl>();
    b.Attribute(ObserveLogicEngineAttribute(true));
})

TOrdinaryPlayerControl::TOrdinaryPlayerControl(IInstanceData* iInstance, TRef<IMutex> iMutex, int iIndex,
                                               int iPlaybackControlIndex)
    : TPlayerControl(iInstance, iIndex), fSharedMutex(std::move(iMutex)), fPlaybackControlIndex(iPlaybackControlIndex)
{
    // Set before the base's completion, which asks for the routing names.
    SetPlayerType(ptOrdinaryPlayer);
    SetParentIndex(iPlaybackControlIndex);
    TPlayerControlOptions everyOption;
    // Counts on poResetLoop being the last ordinal; an option added behind it would be left out
    // here and in ReadConfig.
    for (int option = 0; option <= poResetLoop; ++option)
        everyOption.Include(static_cast<TPlayerControlOption>(option));
    SetRuntimeOptions(everyOption);
    // Commands and logic names count from one, the configuration from zero: control 0, player 1 is
    // "PLAYER 1-2" but "Player0_1".
    SetCommandID(QStringLiteral("PLAYER %1-%2").arg(iPlaybackControlIndex + 1).arg(iIndex + 1));
    fLogicEnginePrefix =
        QStringLiteral("Playlist/Playlist %1/Players/Player %2/").arg(iPlaybackControlIndex + 1).arg(iIndex + 1);
}

void TOrdinaryPlayerControl::AfterConstruction()
{
    // The lock has to be exchanged before the update scope below takes it, or the scope would not
    // exclude the playback control.
    if (fSharedMutex)
        SetMutex(fSharedMutex);
    TPlayerControl::AfterConstruction();
    // The parameters must be declared before this scope ends, because its end can publish values
    // to them.
    const TUpdateScope<TOrdinaryPlayerControl> update(*this);
    ReadConfig();
    DeclareParameters();
}

int TOrdinaryPlayerControl::GetPlaybackControlIndex() const
{
    return fPlaybackControlIndex;
}

QString TOrdinaryPlayerControl::DoGetDeviceConfigID() const
{
    return QStringLiteral("Player%1_%2").arg(fPlaybackControlIndex).arg(GetIndex());
}

TPlaylistItemTypes TOrdinaryPlayerControl::GetAutoLoadItemTypes() const
{
    return LockedRead(fAutoLoadItemTypes);
}

void TOrdinaryPlayerControl::SetAutoLoadItemTypes(TPlaylistItemTypes iValue)
{
    LockedWrite(fAutoLoadItemTypes, iValue, cpcSettings);
}

void TOrdinaryPlayerControl::ReadConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    const QString section = DoGetDeviceConfigID();
    const int index = GetIndex();
    const auto readInt = [&](const QString& iKey, int iDefault) {
        return config ? config->ReadInteger(cCategory, section, iKey, iDefault) : iDefault;
    };
    const auto readString = [&](const QString& iKey, const QString& iDefault) {
        return config ? config->ReadString(cCategory, section, iKey, iDefault) : iDefault;
    };
    SetEOFWarning(readInt(QStringLiteral("EOFWarning"), 0));
    SetCaption(readString(QStringLiteral("Name"), DefaultPlayerCaption(index)));
    SetColor(readString(QStringLiteral("Color"), DefaultPlayerColor(index)));
    TPlayerControlOptions options = DefaultPlayerControlOptions();
    if (config) {
        for (int ordinal = 0; ordinal <= poResetLoop; ++ordinal) {
            const auto option = static_cast<TPlayerControlOption>(ordinal);
            // A key that is missing keeps the option's default, as the current membership is
            // passed as the fallback.
            if (config->ReadOnOff(cCategory, section, TEnum<TPlayerControlOption>::ToKey(option),
                                  options.Contains(option)))
                options.Include(option);
            else
                options.Exclude(option);
        }
    }
    SetOptions(options);
    // Configured in milliseconds, held in seconds: 1500 becomes 1.5.
    SetFadeDuration(readInt(QStringLiteral("FadeDuration"), 0) / 1000.0);
    fAutoLoadItemTypes = PlaylistItemTypesFromText(readString(QStringLiteral("AutoLoadItemTypes"), QString()));
}

void TOrdinaryPlayerControl::DeclareParameters()
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    const QString captionPrefix =
        QStringLiteral("Playlist %1 Player %2 ").arg(fPlaybackControlIndex + 1).arg(GetIndex() + 1);
    // The IDs are collected once, so the four declarations below need no walk over the engine's
    // parameters each.
    QSet<QString> declared;
    for (const TParameterInfo& info : engine->GetParameters())
        declared.insert(info.ID);
    const auto declare = [&](const QString& iName, const TParameterValueDefinition& iDefinition,
                             TParameterAccess iAccess, const TParameterValue& iValue) {
        const QString id = fLogicEnginePrefix + iName;
        // A player made again for the same slot finds its parameters declared.
        if (declared.contains(id))
            engine->SetParameterValue(id, iValue);
        else
            engine->DeclareParameterWithValue(TParameterInfo::Create(id, captionPrefix + iName, {}, iDefinition, iAccess),
                                              iValue);
    };
    declare(QStringLiteral("State"), TParameterValueDefinition::NewString(), paRead,
            TParameterValue(TEnum<TPlayerState>::ToKey(State())));
    declare(QStringLiteral("PFL"), TParameterValueDefinition::NewBoolean(), paReadWrite, TParameterValue(false));
    declare(QStringLiteral("Title"), TParameterValueDefinition::NewString(), paRead, TParameterValue(QString()));
    declare(QStringLiteral("Artist"), TParameterValueDefinition::NewString(), paRead, TParameterValue(QString()));
}

void TOrdinaryPlayerControl::DoEndUpdate()
{
    TPlayerControl::DoEndUpdate();
    if (Changes() != 0)
        PublishLogicValues();
}

void TOrdinaryPlayerControl::PublishLogicValues()
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    // Without an item, title and artist are published as empty texts, which clears those of the
    // item before.
    IPlaylistItem* item = Item();
    engine->SetParameterValue(fLogicEnginePrefix + QStringLiteral("State"),
                              TParameterValue(TEnum<TPlayerState>::ToKey(State())));
    engine->SetParameterValue(fLogicEnginePrefix + QStringLiteral("PFL"), TParameterValue(PFL()));
    engine->SetParameterValue(fLogicEnginePrefix + QStringLiteral("Title"),
                              TParameterValue(item ? item->GetTitle() : QString()));
    engine->SetParameterValue(fLogicEnginePrefix + QStringLiteral("Artist"),
                              TParameterValue(item ? item->GetArtist() : QString()));
}

void TOrdinaryPlayerControl::LogicParameterChanged(const TSetLogicParameterInfo& iInfo)
{
    // PFL is the one parameter declared writable; changes of other IDs are ignored.
    if (iInfo.ID == fLogicEnginePrefix + QStringLiteral("PFL"))
        SetPFL(iInfo.Value.ToBoolean());
}
