#pragma once

// Sound processing plug-ins and their chains. A plug-in is a configuration
// object that processes one channel of the audio layer at a DSP priority;
// a chain attaches its plug-ins to a channel in order. The factory finds a
// plug-in class under IStreamDSPPlugin when live chains may hold it and
// under IFileDSPPlugin when file chains may; its capabilities say the same
// and are what the chains check.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"
#include "modules/BassAudio/BassHandle.h"
#include "modules/BassAudio/DSP/CustomDownmixDSPPluginIntf.h"

#include <QList>
#include <QString>
#include <QVariant>

class IActionList;
class IFileData;
class ILevelInfo;
class IProgressIndicator;

// pcNeedsPreprocessing: the plug-in sees the whole input once (Preprocess)
// before it processes it; a file chain starts a new pass there.
KV_ENUM(TDSPPluginCapability, quint8, pcHandleFile, pcHandleStream, pcNeedsPreprocessing)
using TDSPPluginCapabilities = TSet<TDSPPluginCapability>;

// How a parameter is stored and handed to the effect: ptDBAsLinear is
// edited in dB and reaches the effect as a linear factor.
KV_ENUM(TDSPParameterType, quint8, ptLinear, ptDB, ptDBAsLinear, ptLUFS, ptBool)

struct TDSPParameter
{
    // The configuration key; never translated.
    QString Name;
    // The label, translated.
    QString Description;
    TDSPParameterType ParamType = ptLinear;
    // Bounds the configuration form keeps to (none for ptBool).
    QVariant MinValue;
    QVariant MaxValue;
    QVariant DefaultValue;
};
using TDSPParameterList = QList<TDSPParameter>;
// One value per parameter, in the list's order.
using TDSPParameterValues = QList<QVariant>;

class IDSPPlugin : public virtual IConfigObject, public virtual IBassDSPPlugin
{
    KV_INTERFACE_ID("{B5E0C2D1-4F3A-4C8E-9B71-2A6D8E0F3C54}")
public:
    // The one switch, seen through either parent.
    using IConfigObject::GetEnabled;
    using IConfigObject::SetEnabled;

    virtual TDSPPluginCapabilities GetCapabilities() const = 0;
    // Attaches to iChannel at iPriority, or only moves the running plug-in
    // to iPriority when it already processes iChannel. A plug-in that is
    // not on (enabled and active) keeps the channel and starts when it is
    // switched on. Raises when processing cannot start.
    virtual void Attach(TBassHandle iChannel, qint32 iPriority) = 0;
    // Attach(0, 0).
    virtual void Detach() = 0;
    // New meters just before and just after the plug-in (at its priority
    // plus and minus 1); empty when not attached. The caller owns them.
    virtual TRef<ILevelInfo> GetLevelBefore() const = 0;
    virtual TRef<ILevelInfo> GetLevelAfter() const = 0;

protected:
    ~IDSPPlugin() override = default;
};

class IStreamDSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{4A1E7B36-C9D2-4F05-8E63-B17C0D2A9F48}")
protected:
    ~IStreamDSPPlugin() override = default;
};

class IFileDSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{E83D5F12-7A46-4B9C-A0E5-6C2B91F4D737}")
public:
    // The pre-pass of plug-ins with pcNeedsPreprocessing, over a decoding
    // channel at its start (the file chain rewinds it afterwards); nothing
    // for the others. iProgress may be empty.
    virtual void Preprocess(TBassHandle iChannel, IProgressIndicator* iProgress) = 0;

protected:
    ~IFileDSPPlugin() override = default;
};

class IParameterizedDSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{1C9F4E27-3B58-4D6A-8F02-9E7A5B3C1D86}")
public:
    // A copy, under the read lock.
    virtual TDSPParameterList GetParameterList() const = 0;
    // Raise EArgumentOutOfRangeException for an index outside the list; a
    // value array shorter than the list raises after the values before
    // the gap are stored.
    virtual QVariant GetParameter(qint32 iIndex) const = 0;
    virtual void SetParameter(qint32 iIndex, const QVariant& iValue) = 0;
    virtual TDSPParameterValues GetAllParameters() const = 0;
    virtual void SetAllParameters(const TDSPParameterValues& iValue) = 0;

protected:
    ~IParameterizedDSPPlugin() override = default;
};

// Marks the plug-ins over one of the engine's effects.
class IBassFXDSPPlugin : public virtual IParameterizedDSPPlugin
{
    KV_INTERFACE_ID("{6F2A8D40-1E93-4B7C-95D6-0A4C3E8B2F71}")
protected:
    ~IBassFXDSPPlugin() override = default;
};

class IDSPPluginList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{D0A36E58-9C14-4E27-B8F1-5D7C2A9E4B63}")
public:
    // Every plug-in goes to iChannel at priorities 0, -3, -6 ... in list
    // order; attaching the channel already attached does nothing.
    virtual void Attach(TBassHandle iChannel) = 0;
    virtual void Detach() = 0;
    // Meters before the first plug-in (priority 1) and after the last
    // (priority -999); empty when not attached.
    virtual TRef<ILevelInfo> GetLevelBefore() const = 0;
    virtual TRef<ILevelInfo> GetLevelAfter() const = 0;
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IDSPPlugin> GetItem(qint32 iIndex) const = 0;

protected:
    ~IDSPPluginList() override = default;
};

class IStreamDSPPluginList : public virtual IDSPPluginList
{
    KV_INTERFACE_ID("{8B5C1F93-2D47-4A06-9E38-C4F1A7D2B590}")
public:
    virtual TRef<IStreamDSPPlugin> GetStreamItem(qint32 iIndex) const = 0;

protected:
    ~IStreamDSPPluginList() override = default;
};

class IFileDSPPluginList : public virtual IDSPPluginList
{
    KV_INTERFACE_ID("{3F7D2A61-B84E-4C19-A5F0-E29B6C4D8A17}")
public:
    virtual TRef<IFileDSPPlugin> GetFileItem(qint32 iIndex) const = 0;
    // The processed audio: iFile itself when no plug-in is enabled, else a
    // WAV file of 32-bit float samples. iProgress may be empty. Raises
    // EBassAudio when the file cannot be decoded.
    virtual TRef<IFileData> ProcessFile(IFileData* iFile, IProgressIndicator* iProgress) = 0;

protected:
    ~IFileDSPPluginList() override = default;
};

class ISilenceDetectorDSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{832B28C1-4DF9-42FF-8C0A-DDD43DCB6F53}")
public:
    // dBFS; −200 or lower: every sample is signal.
    virtual qint32 GetThreshold() const = 0;
    // A change restarts a running detector.
    virtual void SetThreshold(qint32 iValue) = 0;
    // Seconds.
    virtual double GetDuration() const = 0;
    virtual void SetDuration(double iValue) = 0;
    // The plug-in's own lists, not copies.
    virtual TRef<IActionList> GetSilenceActions() const = 0;
    virtual TRef<IActionList> GetRecoveryActions() const = 0;

protected:
    ~ISilenceDetectorDSPPlugin() override = default;
};
