/*
 * Keeps the parameters in a vector in declaration order, with a hash from ID to vector position,
 * and announces changes to observers. Declaring and reading work on this table directly, while a
 * new value first passes through a queue whose worker hands it to ProcessSetting and from there to
 * ApplySetting. A value request takes neither path: it only becomes a message, and whoever owns
 * the parameter has to answer it with a setting.
 */
#include "Classes/Instance/LogicEngine.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <exception>
#include <utility>

KV_DEFINE_CLASS(TLogicEngine, [](TClassInfoBuilder<TLogicEngine>& b) {
    b.Attribute(IsRefCountedAttribute(false));
})

TLogicEngine::TLogicEngine(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fSetParameterQueue(true, QStringLiteral("LogicEngineSetParameterQueueThread"))
{
    // The handler is in place before Start, so the worker never takes an item without one.
    fSetParameterQueue.SetOnProcessItem(
        [this](TSetParameterQueue&, const TSetLogicParameterInfo& iSetting, bool&) { ProcessSetting(iSetting); });
    fSetParameterQueue.Start();
}

TLogicEngine::~TLogicEngine() = default;

void TLogicEngine::DeclareParameter(const TParameterInfo& iInfo)
{
    // The value stays unknown until the first setting is applied; until then TryGetParameterValue
    // returns false.
    AddParameter(TParameterState{iInfo, TParameterValue(), false});
}

void TLogicEngine::DeclareParameterWithValue(const TParameterInfo& iInfo, const TParameterValue& iValue)
{
    AddParameter(TParameterState{iInfo, iValue, true});
}

void TLogicEngine::SetParameterValue(const QString& iID, const TParameterValue& iValue)
{
    fSetParameterQueue.Enqueue(TSetLogicParameterInfo{iID, iValue});
}

void TLogicEngine::UpdateParameterValue(const QString& iID, const TParameterValue& iValue)
{
    RunInRead([&] {
        NotifyObservers(MSG_LOGICENGINE_UPDATEPARAMETER,
                        TDataWrapper<TSetLogicParameterInfo>::Create(TSetLogicParameterInfo{iID, iValue}));
    });
}

QList<TParameterInfo> TLogicEngine::GetParameters() const
{
    return RunInRead([&] {
        QList<TParameterInfo> result;
        result.reserve(static_cast<qsizetype>(fParameters.size()));
        for (const TParameterState& parameter : fParameters)
            result.append(parameter.Info);
        return result;
    });
}

bool TLogicEngine::TryGetParameterValue(const QString& iID, TParameterValue& oValue) const
{
    return RunInRead([&] {
        const auto found = fParameterIndex.constFind(iID);
        // The ID is tested first because the position may only be dereferenced when the lookup
        // succeeded.
        if (found == fParameterIndex.constEnd() || !fParameters[*found].ValueKnown) {
            oValue = TParameterValue();
            return false;
        }
        oValue = fParameters[*found].Value;
        return true;
    });
}

void TLogicEngine::AddParameter(TParameterState iState)
{
    RunInUpdate([&] {
        const QString id = iState.Info.ID;
        if (fParameterIndex.contains(id))
            throw EAssertionFailed(
                QStringLiteral("Assertion failure (Classes/LogicEngine): parameter %1 declared twice").arg(id));
        // A copy for the message, taken now because the state is moved into the vector before
        // observers are told.
        const TParameterInfo info = iState.Info;
        // The size before the push is the position the new entry will get: 0 for the first
        // parameter, 2 for the third. Inserting after the push would be off by one.
        fParameterIndex.insert(id, fParameters.size());
        fParameters.push_back(std::move(iState));
        NotifyObservers(MSG_LOGICENGINE_DECLAREPARAMETER, TDataWrapper<TParameterInfo>::Create(info));
    });
}

void TLogicEngine::ApplySetting(const TSetLogicParameterInfo& iSetting)
{
    RunInUpdate([&] {
        const auto found = fParameterIndex.constFind(iSetting.ID);
        if (found == fParameterIndex.constEnd())
            return;
        TParameterState& parameter = fParameters[*found];
        // Equality counts only for a known value. A parameter declared without one therefore
        // stores and announces its first setting even if that equals the default-constructed
        // value.
        if (parameter.ValueKnown && parameter.Value.Equals(iSetting.Value))
            return;
        parameter.Value = iSetting.Value;
        parameter.ValueKnown = true;
        NotifyObservers(MSG_LOGICENGINE_SETPARAMETER, TDataWrapper<TSetLogicParameterInfo>::Create(iSetting));
    });
}

// Every setting counts as processed, even a failed one: none is retried,
// and a failure must not end the worker thread.
void TLogicEngine::ProcessSetting(const TSetLogicParameterInfo& iSetting) noexcept
{
    QString error;
    try {
        ApplySetting(iSetting);
        return;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown exception");
    }
    // Logging can throw as well, and an exception leaving this noexcept function would end the
    // process, so a failure to log is swallowed.
    try {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Setting logic parameter %1 failed: %2").arg(iSetting.ID, error));
    } catch (...) {
    }
}
