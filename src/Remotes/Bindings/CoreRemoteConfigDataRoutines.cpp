#include "Remotes/Bindings/CoreRemoteInterfacesBinding.h"

#include "Remotes/Devices/JoystickRemote.h"
#include "Remotes/Devices/K8055Remote.h"

#include <algorithm>

namespace {

using namespace ScriptThunks;

template <size_t N>
using TCommandPairs = std::array<std::array<QString, 2>, N>;

// A configuration record holding only its command array.
template <size_t N>
TPSValue CommandsRecord(const TCommandPairs<N>& iCommands)
{
    return RecordResult({Result(iCommands)});
}

template <size_t N>
TCommandPairs<N> CommandsOfRecord(const TPSValue& iValue)
{
    return FromScript<TCommandPairs<N>>(RecordFields(iValue, 1).front(), 1, true);
}

// The K8055's inputs as scripts see them: 1 to 5, without element 0.
using TK8055Inputs = TCommandPairs<cK8055InputCount>;

} // namespace

TPSNativeRoutine JoystickGetConfigDataRoutine()
{
    return [](TPSCallArgs& iArgs) {
        IJoystickRemote* self = SelfAs<IJoystickRemote>(iArgs);
        const TThunkScope scope(iArgs.Runtime());
        return CommandsRecord(self->GetConfigData().Commands);
    };
}

TPSNativeRoutine JoystickSetConfigDataRoutine()
{
    return [](TPSCallArgs& iArgs) {
        IJoystickRemote* self = SelfAs<IJoystickRemote>(iArgs);
        const TThunkScope scope(iArgs.Runtime());
        TJoystickRemoteConfigData data;
        data.Commands = CommandsOfRecord<cMaxJoystickButton>(iArgs[0]);
        self->SetConfigData(data);
        return TPSValue();
    };
}

TPSNativeRoutine K8055GetConfigDataRoutine()
{
    return [](TPSCallArgs& iArgs) {
        IK8055Remote* self = SelfAs<IK8055Remote>(iArgs);
        const TThunkScope scope(iArgs.Runtime());
        const TK8055RemoteConfigData data = self->GetConfigData();
        TK8055Inputs inputs;
        std::copy(data.Commands.begin() + 1, data.Commands.end(), inputs.begin());
        return CommandsRecord(inputs);
    };
}

TPSNativeRoutine K8055SetConfigDataRoutine()
{
    return [](TPSCallArgs& iArgs) {
        IK8055Remote* self = SelfAs<IK8055Remote>(iArgs);
        const TThunkScope scope(iArgs.Runtime());
        const TK8055Inputs inputs = CommandsOfRecord<cK8055InputCount>(iArgs[0]);
        TK8055RemoteConfigData data;
        std::copy(inputs.begin(), inputs.end(), data.Commands.begin() + 1);
        self->SetConfigData(data);
        return TPSValue();
    };
}
