#pragma once

// Action lists and the event scheduler's lists as the object layer uses them.

#include "Foundation/Interface.h"

#include <QString>

class IActionList : public virtual IInterface
{
    KV_INTERFACE_ID("{FDD7B23F-0839-4704-AB91-C696B9624FB1}")
public:
    // Raises on a missing or malformed file.
    virtual void LoadFromFile(const QString& iFilename) = 0;
    virtual void SaveToFile(const QString& iFilename) const = 0;
    // Runs the actions in the calling thread.
    virtual void Execute(int iPlaylist, double iTimeOffset) = 0;
    // Runs them in the background and returns at once.
    virtual void ExecuteAsync(int iDefaultPlaylist, double iTimeOffset) = 0;

protected:
    ~IActionList() override = default;
};

class IEventListItem : public virtual IInterface
{
    KV_INTERFACE_ID("{C1323844-C192-4C91-84E5-AD1CB6985BEE}")
protected:
    ~IEventListItem() override = default;
};

class IEventList : public virtual IInterface
{
    KV_INTERFACE_ID("{5BED9E88-1621-45EF-BE6B-3114509973FE}")
protected:
    ~IEventList() override = default;
};
