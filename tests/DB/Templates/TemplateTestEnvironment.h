/*
 * Builds a fake instance with a real factory so that tests can make template items by class ID or
 * load them from XML or JSON text. The constructor fills the enumeration tables, creates the
 * factory and registers the item and template classes on it, and the destructor takes this apart
 * again. Both loaders read a "Class" value first, create that class, then let the item load
 * itself. The free functions check XML with the external xmllint tool and turn an object into JSON
 * text.
 */
#pragma once

// An instance whose factory knows the real playlists, item classes and
// hour-template classes, with the enumeration tables the templates store;
// and the checks the template document tests share.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TTemplateTestEnvironment
{
public:
    TTemplateTestEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPlaylistConstructors(constructors);
        // The factory receives the address of fInstance and the instance is then given the
        // factory, so each holds a pointer to the other and both are needed before classes are
        // registered.
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        RegisterDBTemplateClasses(*fFactory);
    }
    ~TTemplateTestEnvironment()
    {
        // The instance has only a raw pointer to the factory, so it is cleared before the factory
        // is destroyed.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TTemplateTestEnvironment(const TTemplateTestEnvironment&) = delete;
    TTemplateTestEnvironment& operator=(const TTemplateTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

    // A new item of the kind iClassID (current or older ID).
    TRef<IDBTemplateItem> CreateItem(const QString& iClassID)
    {
        return QueryForced<IDBTemplateItem>(fFactory->CreateObjectByClassID(IDBTemplateItem::InterfaceID(), iClassID));
    }
    // A new item of the class the element's "Class" names, loaded from it.
    TRef<IDBTemplateItem> ItemFromXML(const QString& iXML)
    {
        const TRef<ISXMLDocument> document = CreateXMLDocFromXML(iXML);
        const TRef<ISXMLNode> root = document->GetDocumentElement();
        // The class has to be known before anything can load, so the root's attribute selects the
        // item and the same root is then passed to it.
        const TRef<IDBTemplateItem> item = CreateItem(root->GetAttribute(QStringLiteral("Class")));
        item->LoadFromXML(root.Get());
        return item;
    }
    TRef<IDBTemplateItem> ItemFromJSON(const QString& iJSON)
    {
        const TRef<IPersistentObject> value = JSONToPersistentStorage(iJSON)->AsObject();
        const TRef<IDBTemplateItem> item = CreateItem(value->FindString(QStringLiteral("Class"), QString()));
        item->Load(value.Get());
        return item;
    }

private:
    TFakeInstanceData fInstance;
    // Declared after fInstance so that it is destroyed first, because the factory was built with
    // that instance's address.
    std::unique_ptr<TFactory> fFactory;
};

// xmllint's verdict on the text as a file: empty when well-formed, else its messages.
inline QString XMLLintErrors(const QString& iXML)
{
    // The folder and its file are deleted when the function returns, so xmllint has to finish
    // within this scope.
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("document.xml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(file);
    out.write(iXML.toUtf8());
    // Closing flushes the buffered text to disk before xmllint opens the file.
    out.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    // The wait also returns false when the program could not be started, so a missing xmllint
    // gives this same message.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    const QString errors = QString::fromUtf8(lint.readAllStandardError());
    // A failure without messages still returns text, since an empty result means success to the
    // caller.
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return errors.isEmpty() ? QStringLiteral("xmllint failed") : errors;
    return errors;
}

inline QString CompactJSON(const ISerializable* iObject)
{
    return iObject->Save(0)->AsJSon(false, false);
}
