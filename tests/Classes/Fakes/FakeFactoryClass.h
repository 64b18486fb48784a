#pragma once

// A factory class whose identity a test chooses and whose objects a creator
// function makes; it counts the class initialisations. The file storage
// variant also names file extensions, as playlist importer classes do.

#include "Classes/FactoryClassAdapter.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/PlaylistIntf.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

class IInstanceData;

class TFakeFactoryClass : public TRefCounted, public virtual IFactoryClass
{
public:
    using TCreator = std::function<TRef<IInterface>(IInstanceData* iInstance)>;

    TFakeFactoryClass(QString iClassID, TCreator iCreator, QStringList iOtherIDs = {})
        : fClassID(std::move(iClassID))
        , fOtherIDs(std::move(iOtherIDs))
        , fCreator(std::move(iCreator))
    {
    }

    QString GetClassID() const override { return fClassID; }
    QString GetClassDescription() const override { return fClassID; }
    QString GetClassTypeDescription() const override { return QString(); }
    QString GetClassCategory() const override { return QString(); }
    qint32 GetClassPriority() const override { return 0; }
    QString GetClassColor() const override { return QString(); }
    bool SupportsClassID(const QString& iID) const override { return iID == fClassID || fOtherIDs.contains(iID); }
    void InitializeClass(IInstanceData*) override { ++fInitializeCount; }
    TRef<IInterface> CreateInstance(IInstanceData* iInstance) override { return fCreator(iInstance); }

    int InitializeCount() const { return fInitializeCount; }

protected:
    ~TFakeFactoryClass() override = default;

private:
    QString fClassID;
    QStringList fOtherIDs;
    TCreator fCreator;
    int fInitializeCount = 0;
};

class TFakeFileStorageClass final : public TFakeFactoryClass, public IFileStorageClass
{
public:
    TFakeFileStorageClass(QString iClassID, QStringList iExtensions)
        : TFakeFactoryClass(std::move(iClassID), [](IInstanceData*) { return TRef<IInterface>(); })
        , fExtensions(std::move(iExtensions))
    {
    }

    TRef<IStrings> GetExtensions() const override { return MakeRef<TStringsAdapter>(fExtensions); }
    bool SupportsExtension(const QString& iExtension) const override
    {
        return fExtensions.contains(iExtension, Qt::CaseInsensitive);
    }

private:
    ~TFakeFileStorageClass() override = default;

    QStringList fExtensions;
};
