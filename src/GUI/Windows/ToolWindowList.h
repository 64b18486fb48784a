#pragma once

// TToolWindowList: the screen objects of an instance, stored in category
// "screenobjects" as sections "ScreenObject0", "ScreenObject1", ... each
// starting with "Type=" and the object's class ID.
//
// CreateScreenObjectForms makes the windows of the enabled ones: each gets
// the list index as its tag (property "kestrovaScreenObjectIndex") and its
// alternative ID (also property "kestrovaAlternativeID"), the class ID followed by a counter per class ID from 0
// ("Clock0", "Clock1", "Countdown0"), under which a separate window keeps
// its position and the free layout keeps its section.
//
// GUI thread for the windows; the list as any configuration object list.

#include "Classes/Config/ConfigObjectList.h"
#include "GUI/Windows/ToolWindowIntf.h"

#include <QList>
#include <QString>

class IInstanceData;
class QWidget;
class TBaseToolWindowForm;

class IToolWindowList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{B2D6E8F1-4A37-4C9E-8F15-7E3A0C5D9B24}")
protected:
    ~IToolWindowList() override = default;
};

class TToolWindowList : public TConfigObjectList, public virtual IToolWindowList
{
    KV_CLASS(TToolWindowList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    // Null outside the list or for an entry that is no screen object.
    TRef<IToolWindow> GetToolWindow(int iIndex) const;

protected:
    ~TToolWindowList() override;
};

inline constexpr const char* cScreenObjectsCategory = "screenobjects";

// The instance's screen objects (a passive list: nothing is switched on).
TRef<TToolWindowList> LoadToolWindowList(IInstanceData* iInstance);

struct TScreenObjectForm
{
    int Index = 0;
    TRef<IToolWindow> Object;
    TBaseToolWindowForm* Form = nullptr;
};

// The windows of the enabled entries, in list order, owned by iOwner. An
// entry whose window cannot be made is left out (the error goes to
// qWarning), so one broken object does not keep the others away.
QList<TScreenObjectForm> CreateScreenObjectForms(TToolWindowList& iList, QWidget* iOwner, IInterface* iContext);
