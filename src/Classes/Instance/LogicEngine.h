#pragma once

// The instance's board of named logic parameters (on-air flags, fader
// states, GPIO inputs ...): one part declares and sets them, any other reads
// or watches them without knowing the owner. Declarations and value changes
// go to the engine's observers as messages (sender: the engine):
//   MSG_LOGICENGINE_DECLAREPARAMETER  IDataWrapper<TParameterInfo>          a parameter was declared
//   MSG_LOGICENGINE_SETPARAMETER      IDataWrapper<TSetLogicParameterInfo>  a stored value changed
//   MSG_LOGICENGINE_UPDATEPARAMETER   IDataWrapper<TSetLogicParameterInfo>  a value was requested
// Objects whose class sets ObserveLogicEngine observe it from their creation.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/ParameterInfo.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/AsyncQueue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class ILogicEngine : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{5E91B3C4-0D7A-4A2F-B86E-C3F0924D1A75}")
public:
    // Adds a parameter with an unknown value. Raises EAssertionFailed for
    // an ID that is already declared.
    virtual void DeclareParameter(const TParameterInfo& iInfo) = 0;
    // The same, with the value known from the start.
    virtual void DeclareParameterWithValue(const TParameterInfo& iInfo, const TParameterValue& iValue) = 0;
    // Queued and applied on the engine's worker thread, so a read right
    // after it may still see the old value. Undeclared IDs and values equal
    // to the stored one are dropped silently.
    virtual void SetParameterValue(const QString& iID, const TParameterValue& iValue) = 0;
    // Sends MSG_LOGICENGINE_UPDATEPARAMETER at once; the stored value is not
    // touched and the ID is not checked.
    virtual void UpdateParameterValue(const QString& iID, const TParameterValue& iValue) = 0;
    // In declaration order.
    virtual QList<TParameterInfo> GetParameters() const = 0;
    // False with an empty value when the parameter is undeclared or its value unknown.
    virtual bool TryGetParameterValue(const QString& iID, TParameterValue& oValue) const = 0;

protected:
    ~ILogicEngine() override = default;
};

// Not reference counted: the instance owns and frees it
// (MakeOwnedInstanceObject). It has no message queue of its own.
class TLogicEngine : public TUpdateObject, public virtual ILogicEngine
{
    KV_CLASS(TLogicEngine, TUpdateObject)

public:
    explicit TLogicEngine(IInstanceData* iInstance);

    void DeclareParameter(const TParameterInfo& iInfo) override;
    void DeclareParameterWithValue(const TParameterInfo& iInfo, const TParameterValue& iValue) override;
    void SetParameterValue(const QString& iID, const TParameterValue& iValue) override;
    void UpdateParameterValue(const QString& iID, const TParameterValue& iValue) override;
    QList<TParameterInfo> GetParameters() const override;
    bool TryGetParameterValue(const QString& iID, TParameterValue& oValue) const override;

protected:
    // Pending settings are dropped.
    ~TLogicEngine() override;

private:
    using TSetParameterQueue = TAsyncQueue<TSetLogicParameterInfo>;

    struct TParameterState
    {
        TParameterInfo Info;
        TParameterValue Value;
        bool ValueKnown = false;
    };

    void AddParameter(TParameterState iState);
    // On the worker thread.
    void ApplySetting(const TSetLogicParameterInfo& iSetting);
    void ProcessSetting(const TSetLogicParameterInfo& iSetting) noexcept;

    // Parameters are never removed, so indexes stay valid.
    std::vector<TParameterState> fParameters;
    QHash<QString, std::size_t> fParameterIndex;
    // Declared last: its worker stops before the parameters go.
    TSetParameterQueue fSetParameterQueue;
};
