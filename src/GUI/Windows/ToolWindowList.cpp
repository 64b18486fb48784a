/*
 * Reads an instance's screen objects from its configuration into a list and turns the enabled
 * entries into windows. LoadToolWindowList fills the list; CreateScreenObjectForms then walks it
 * through GetToolWindow, which yields null for entries to be skipped. Each window carries its list
 * index and a numbered ID, which tie it back to its entry.
 */
#include "GUI/Windows/ToolWindowList.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Exceptions.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <QHash>

KV_DEFINE_CLASS(TToolWindowList, [](TClassInfoBuilder<TToolWindowList>& b) {
    b.Implements<IToolWindowList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("ScreenObjects")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("ScreenObject")));
    b.Attribute(ListGUIDAttribute(IToolWindowList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IToolWindow::InterfaceID()));
})

TToolWindowList::~TToolWindowList() = default;

TRef<IToolWindow> TToolWindowList::GetToolWindow(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        return {};
    return Query<IToolWindow>(GetItem(iIndex));
}

// Without an instance or a configuration the result is an empty list, not null, so callers can
// walk it unchecked.
TRef<TToolWindowList> LoadToolWindowList(IInstanceData* iInstance)
{
    auto list = MakeInstanceObject<TToolWindowList>(iInstance);
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        list->SetConfig(config->ReadMultiSectionValues(QString::fromLatin1(cScreenObjectsCategory),
                                                       list->GetSectionPrefix())
                            .Get());
    return list;
}

QList<TScreenObjectForm> CreateScreenObjectForms(TToolWindowList& iList, QWidget* iOwner, IInterface* iContext)
{
    QList<TScreenObjectForm> result;
    QHash<QString, int> counters;
    for (int i = 0; i < iList.GetCount(); ++i) {
        const TRef<IToolWindow> object = iList.GetToolWindow(i);
        if (!object || !object->GetEnabled())
            continue;
        try {
            TBaseConfigObjectForm* made = object->CreateFormInstance(iOwner, iContext);
            // The static_cast below is valid only for this form class, so a window of another
            // class is deleted and its entry skipped.
            if (!made->ClassInfo().InheritsFrom(ClassOf<TBaseToolWindowForm>())) {
                delete made;
                continue;
            }
            auto* form = static_cast<TBaseToolWindowForm*>(made);
            const TRef<IUpdateObject> described = Query<IUpdateObject>(object);
            const QString classID = described ? described->GetObjectClassID() : QStringLiteral("ScreenObject");
            // A class ID not seen before starts at 0, so Clock, Countdown, Clock give Clock0,
            // Countdown0, Clock1. Disabled entries use up no number: with the first Clock
            // disabled, the second becomes Clock0, while its index property stays 2.
            form->SetAlternativeID(classID + QString::number(counters[classID]++));
            form->setProperty("kestrovaScreenObjectIndex", i);
            form->setProperty("kestrovaAlternativeID", form->GetAlternativeID());
            form->setWindowTitle(form->GetCaption());
            form->SetActive(true);
            result.append(TScreenObjectForm{i, object, form});
        } catch (const Exception& error) {
            // The catch sits inside the loop, so the walk goes on with the next entry.
            qWarning("Screen object %d: %s", i, qUtf8Printable(error.Message()));
        }
    }
    return result;
}
