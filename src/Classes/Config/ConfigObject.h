#pragma once

// Configuration objects: serializable objects whose persistent state is one
// configuration section (IConfigValues), which is also their form in XML,
// in value trees and when assigned.
//
// TBaseConfigObject stores its persistent fields as configuration keys
// (every field, see Classes/Serializer.h) and derives the other forms from
// that section:
// - XML: the "Class" attribute, then one child element per line, named by
//   the key and holding the value as text (the save mask is not used);
// - value tree: the string member "Type" (the class ID), then one string
//   member per line; loading takes the string members only;
// - assignment: the source's section loaded with SetConfig.
//
// TConfigObject adds the switch: it runs while it is both enabled (the
// stored on/off key "Enabled", default on) and active (a run-time state, at
// first off). A configuration change (change bit cdConfigObjectRestart)
// while it runs restarts it, off and then on, when the outermost update ends;
// destruction turns a running object off first. DoTurnOn, DoTurnOff and a
// restart run on the caller's thread with the object's lock held: they must
// not wait for another thread that needs the object.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Persistence/SerializableObject.h"

#include <QString>
#include <QtGlobal>

// What switching Enabled or Active marks.
inline constexpr quint32 cdConfigObjectState = 0x2;
// A change of the configuration: a running object restarts. Setters that
// name no bits mark all, this one included.
inline constexpr quint32 cdConfigObjectRestart = 0x4;

class TBaseConfigObject : public TSerializableObject, public virtual IBaseConfigObject
{
    KV_CLASS(TBaseConfigObject, TSerializableObject)

public:
    explicit TBaseConfigObject(IInstanceData* iInstance);

    // Under the read lock.
    TRef<IConfigValues> GetConfig() const override;
    // In one update transaction that marks every change bit.
    void SetConfig(IConfigValues* iConfig) override;

protected:
    ~TBaseConfigObject() override;

    // A new section holding every persistent field, in field-list order.
    virtual TRef<IConfigValues> DoGetConfig() const;
    // Reads every persistent field; a missing key leaves the field as it is.
    virtual void DoSetConfig(const IConfigValues* iConfig);

    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    // iSource must be a configuration object; nested objects go with its section.
    void AssignFields(const ISerializable* iSource, bool iCopy) override;
};

class TConfigObject : public TBaseConfigObject, public virtual IConfigObject
{
    KV_CLASS(TConfigObject, TBaseConfigObject)

public:
    explicit TConfigObject(IInstanceData* iInstance);

    bool GetEnabled() const override;
    bool GetActive() const override;
    // Nothing happens when the value is unchanged. A switch that makes the
    // object run calls DoTurnOn, one that stops it DoTurnOff, and marks
    // cdConfigObjectState. When either raises, the flag keeps its old value,
    // the error goes to the system log, and the call returns normally.
    void SetEnabled(bool iValue) override;
    void SetActive(bool iValue) override;
    // GetDefaultCaption under the read lock.
    QString GetCaption() const override;

protected:
    ~TConfigObject() override;

    // Start and stop the object's work; nothing in this class.
    virtual void DoTurnOn();
    virtual void DoTurnOff();
    // The class description.
    virtual QString GetDefaultCaption() const;

    // On a configuration change: a running object is turned off, and turned
    // on again while it is to run. An exception from DoTurnOff or DoTurnOn
    // leaves through the EndUpdate that ran it.
    void IncrementUpdateState() override;
    // Turns a running object off.
    void BeforeDestroy() override;

private:
    void Switch(bool& ioFlag, bool iValue);
    bool IsToRun() const { return fActive && fEnabled; }
    void TurnOn();
    void TurnOff();

    bool fEnabled = true;
    bool fActive = false;
    // DoTurnOn ran and no DoTurnOff since. Tracked, not derived from the
    // flags: loading a configuration writes Enabled without switching, and
    // a running object must still be turned off exactly once.
    bool fRunning = false;
};
