#pragma once

// TActionList: the ordered list of actions the factory makes for scheduled
// events, action commands, items' start and stop actions and the standard
// lists. It does not own its actions: each keeps its own lock.
//
// Stored as an "ActionList" element with "Class" "TActionList" holding one
// "Action" element per action, or as a JSON object with "Class" and
// "Items". Reading skips, without a message, every entry whose class no
// registered action kind has.

#include "Actions/ActionListIntf.h"
#include "Classes/Lists/SerializableList.h"

#include <QString>

class TActionList : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TActionList, TSerializableList)

public:
    explicit TActionList(IInstanceData* iInstance);

    TRef<IAction> GetItem(int iIndex) const override;
    QString GetCaptions() const override;
    // Under the list's read lock for the whole run.
    void Execute(int iDefaultPlaylist, double iTimeOffset) override;
    // Clones the list and runs the clone on a thread "ActionList ExecuteAsync",
    // under the command policy of the calling thread (CommandPolicyScope.h).
    void ExecuteAsync(int iDefaultPlaylist, double iTimeOffset) override;

protected:
    ~TActionList() override;

    // A new action of the class; null, silently, when no registered kind has it.
    TRef<ISerializable> CreateItem(const QString& iClassID) override;

private:
    void RunAction(IAction* iAction, int iDefaultPlaylist, double iTimeOffset, bool& ioFailed) const;
};
