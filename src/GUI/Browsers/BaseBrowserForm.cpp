/*
 * Gives browser panes their caption, options, XML form and way of passing items to the host. Both
 * constructors end in FormCreate and differ only in where the custom caption comes from. Items
 * travel from GetSelection through InsertItems to the fOnInsert handler. The free functions look
 * up registered pane classes and load the pane icons.
 */
#include "GUI/Browsers/BaseBrowserForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/ClassAttributeLookup.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/BrowserOptions.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QPixmap>

namespace {

// Shared by the XML constructor and SaveAsXML, so a saved caption is found again on loading.
const QString cCaption = QStringLiteral("Caption");

} // namespace

KV_DEFINE_CLASS(TBaseBrowserForm, [](TClassInfoBuilder<TBaseBrowserForm>&) {})

const TBrowserPaneConstructors& BrowserPaneConstructors(TClass iClass)
{
    const auto* attribute = FindClassAttribute<BrowserPaneAttribute>(iClass, false);
    // Callers get a reference, so a class without the attribute has to raise here.
    if (!attribute)
        throw EAssertionFailed(QStringLiteral("%1 is no browser pane class").arg(iClass->ClassName()));
    return attribute->Value();
}

QList<TClass> RegisteredBrowserPaneClasses()
{
    QList<TClass> classes;
    for (const TClass cls : TBaseInstanceForm::GetRegisteredClasses(ClassOf<TBaseBrowserForm>()))
        // A module initialised twice registers its classes twice.
        if (FindClassAttribute<BrowserPaneAttribute>(cls, false) && !classes.contains(cls))
            classes.append(cls);
    return classes;
}

TBaseBrowserForm::TBaseBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                   IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fCustomCaption(iCustomCaption)
{
    FormCreate();
}

// A null node is accepted and leaves the custom caption empty, so GetCaption falls back to the
// class description.
TBaseBrowserForm::TBaseBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fCustomCaption(iXML ? iXML->GetAttribute(cCaption) : QString())
{
    FormCreate();
}

TBaseBrowserForm::~TBaseBrowserForm() = default;

void TBaseBrowserForm::FormCreate()
{
    // A pane lives inside the host's page, never as a window of its own.
    setWindowFlags(Qt::Widget);
    // Without an instance the options are read from a null configuration.
    fOptions = ReadBrowserOptions(Instance() ? Instance()->GetConfig() : nullptr);
}

QString TBaseBrowserForm::GetCaption() const
{
    return fCustomCaption.isEmpty() ? ClassDescription() : fCustomCaption;
}

// The base selects nothing and hands out a fresh playlist, or null when NewPlaylist finds no
// factory.
TRef<IPlaylist> TBaseBrowserForm::GetSelection() { return NewPlaylist(); }

TRef<ISXMLNode> TBaseBrowserForm::SaveAsXML(ISXMLDocument* iDocument)
{
    // The element is named after the class ID. The caption is written only when it is a custom
    // one, so the class description is never stored as if the user had chosen it.
    const TRef<ISXMLNode> node = iDocument->CreateElement(ClassID());
    if (!fCustomCaption.isEmpty())
        node->SetAttribute(cCaption, fCustomCaption);
    return node;
}

QString TBaseBrowserForm::ClassID() const { return GetClassConfig().ID(); }

QString TBaseBrowserForm::ClassDescription() const { return GetClassConfig().Description(); }

// Looks for the handler first, so no selection is gathered when nobody would receive it.
void TBaseBrowserForm::InsertSelection(TInsertPosition iPosition)
{
    if (!fOnInsert)
        return;
    const TRef<IPlaylist> items = GetSelection();
    InsertItems(items.Get(), iPosition);
}

// Null and empty lists are dropped here, so the handler always gets at least one item.
void TBaseBrowserForm::InsertItems(IPlaylist* iItems, TInsertPosition iPosition)
{
    if (fOnInsert && iItems && iItems->GetCount() > 0)
        fOnInsert(this, iItems, iPosition);
}

TRef<IPlaylist> TBaseBrowserForm::NewPlaylist() const
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    return factory ? factory->CreatePlaylist() : TRef<IPlaylist>();
}

QIcon BrowserImageIcon(TBrowserImage iImage)
{
    TSVGCache& cache = TSVGCache::Instance();
    const QString name = TEnum<TBrowserImage>::ToKey(iImage).toLower();
    // An image missing from the cache gives an empty icon instead of a request for an unknown
    // name.
    if (!cache.Contains(QStringLiteral("browser"), name))
        return {};
    QIcon icon(QPixmap::fromImage(cache.GetImage(QStringLiteral("browser"), name, false, 16)));
    // The second picture, fetched with the flag set, is the one Qt shows while the control is
    // disabled.
    icon.addPixmap(QPixmap::fromImage(cache.GetImage(QStringLiteral("browser"), name, true, 16)), QIcon::Disabled);
    return icon;
}
