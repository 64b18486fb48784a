#pragma once

// TBaseBrowserForm: the base of every pane of the browser side panel. A
// pane shows something to pick items from (folders, playlist files, the
// recycle bin, database views, clocks), has a caption (its custom caption,
// else its class description), an image, saves itself as one XML element
// of the host's preset (named by its class ID, with "Caption" when a custom
// caption is set) and hands its selection to the host for insertion into a
// playlist (InsertSelection; a double click inserts with ipAuto).
//
// Pane classes register with the form registry under TBaseBrowserForm
// (TBaseInstanceForm::RegisterClass) and carry ClassIDAttribute,
// ClassDescriptionAttribute and a BrowserPaneAttribute with the three ways
// the host makes one of them (empty caption; after asking the user, null
// when cancelled; from a preset element).
//
// GUI thread only.

#include "GUI/Browsers/BrowserTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QIcon>

#include <functional>

class IPlaylist;
class ISXMLDocument;
class ISXMLNode;
class TBaseBrowserForm;

// Sender, the items (the receiver clones what it keeps), where they go.
using TBrowserInsertEvent =
    std::function<void(TBaseBrowserForm* iSender, IPlaylist* iItems, TInsertPosition iPosition)>;

struct TBrowserPaneConstructors
{
    std::function<TBaseBrowserForm*(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)> CreateDefault;
    std::function<TBaseBrowserForm*(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)>
        CreateInteractive;
    std::function<TBaseBrowserForm*(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance)>
        CreateFromXML;
};

class BrowserPaneAttribute : public TSingleAttribute<TBrowserPaneConstructors>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// The constructors of a pane class; raises EAssertionFailed for a class
// without a BrowserPaneAttribute.
const TBrowserPaneConstructors& BrowserPaneConstructors(TClass iClass);
// The registered pane classes in registry order.
QList<TClass> RegisteredBrowserPaneClasses();
// The constructors of a concrete pane class T: Create(owner, caption,
// context, instance) and the XML constructor; interactive = default.
template <class T>
TBrowserPaneConstructors DefaultPaneConstructors()
{
    TBrowserPaneConstructors constructors;
    constructors.CreateDefault = [](QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext) {
        return static_cast<TBaseBrowserForm*>(new T(iOwner, QString(), iContext, iInstance));
    };
    constructors.CreateInteractive = constructors.CreateDefault;
    constructors.CreateFromXML = [](QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance) {
        return static_cast<TBaseBrowserForm*>(new T(iOwner, iXML, iContext, iInstance));
    };
    return constructors;
}

// The constructors of a pane class T that shows a path: T(owner, path,
// caption, context, instance); the interactive one asks iPick for the path
// (empty: cancelled, nothing made).
template <class T>
TBrowserPaneConstructors PathPaneConstructors(QString (*iPick)(QWidget* iOwner, IInstanceData* iInstance))
{
    TBrowserPaneConstructors constructors;
    constructors.CreateDefault = [](QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext) {
        return static_cast<TBaseBrowserForm*>(new T(iOwner, QString(), QString(), iContext, iInstance));
    };
    constructors.CreateInteractive = [iPick](QWidget* iOwner, IInstanceData* iInstance,
                                             IInterface* iContext) -> TBaseBrowserForm* {
        const QString path = iPick(iOwner, iInstance);
        if (path.isEmpty())
            return nullptr;
        return new T(iOwner, path, QString(), iContext, iInstance);
    };
    constructors.CreateFromXML = [](QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance) {
        return static_cast<TBaseBrowserForm*>(new T(iOwner, iXML, iContext, iInstance));
    };
    return constructors;
}

class TBaseBrowserForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseBrowserForm, TBaseInstanceForm)

public:
    TBaseBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext, IInstanceData* iInstance);
    // Custom caption = the node's "Caption" (empty when absent).
    TBaseBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseBrowserForm() override;

    QString GetCustomCaption() const { return fCustomCaption; }
    void SetCustomCaption(const QString& iValue) { fCustomCaption = iValue; }
    TBrowserOptions Options() const { return fOptions; }
    void SetOnInsert(TBrowserInsertEvent iHandler) { fOnInsert = std::move(iHandler); }

    // ---- virtual operations, in slot order ----
    // The custom caption, else the class description.
    virtual QString GetCaption() const;
    virtual QString GetHintCaption() const { return GetCaption(); }
    virtual TBrowserImage GetImage() const = 0;
    // A new empty playlist in the base.
    virtual TRef<IPlaylist> GetSelection();
    virtual void Reload() {}
    virtual void ExecuteBrowserCommand(TBrowserCommand /*iCommand*/) {}
    // A new element named by the class ID, "Caption" when set.
    virtual TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument);

    // The class ID and description of the pane's class.
    QString ClassID() const;
    QString ClassDescription() const;
    // The selection to fOnInsert, when it is assigned and holds an item.
    void InsertSelection(TInsertPosition iPosition);
    // iItems to fOnInsert, when it is assigned and iItems holds an item.
    void InsertItems(IPlaylist* iItems, TInsertPosition iPosition);

protected:
    // A new playlist from the instance's factory (empty without one).
    TRef<IPlaylist> NewPlaylist() const;

private:
    void FormCreate();

    QString fCustomCaption;
    TBrowserOptions fOptions;
    TBrowserInsertEvent fOnInsert;
};

// The icon of a pane image: "browser\" + the lower-case key from the
// program's SVG collection, 16 x 16.
QIcon BrowserImageIcon(TBrowserImage iImage);
