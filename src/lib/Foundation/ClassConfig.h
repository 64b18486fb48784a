#pragma once

// Class configurations: what a class declares about itself by class
// attributes, gathered into one object per class, built on first use and
// kept for the life of the process. The ancestors' attributes apply first,
// so a class overrides single values and adds to lists.
//
// Which configuration class a class gets is named by its nearest
// ClassConfigClassAttribute; configuration classes derive from TClassConfig
// and are created through its virtual constructor.

#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The configuration class of a class and its descendants (a class derived
// from TClassConfig); the most derived one wins.
class ClassConfigClassAttribute : public TSingleAttribute<TClass>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// The factory adapter class of a class (derived from TBaseFactoryClassAdapter).
class FactoryClassAdapterClassAttribute : public TSingleAttribute<TClass>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TClassConfig
{
    KV_ROOT_CLASS(TClassConfig)

public:
    using TVirtualConstructor = TClassConfig*(TClass iClass);

    explicit TClassConfig(TClass iClass);
    virtual ~TClassConfig();
    TClassConfig(const TClassConfig&) = delete;
    TClassConfig& operator=(const TClassConfig&) = delete;

    // The class described.
    TClass Class() const { return fClass; }

    // InitializeDefaults, then HandleAttribute for every attribute of the
    // class and its ancestors: the root's first, each class's in declaration order.
    virtual void Initialize();

protected:
    virtual void InitializeDefaults();
    virtual void HandleAttribute(const TCustomAttribute& iAttribute);

private:
    TClass fClass;
};

class TDefaultClassConfig : public TClassConfig
{
    KV_CLASS(TDefaultClassConfig, TClassConfig)

public:
    explicit TDefaultClassConfig(TClass iClass);

    // The persistent class ID; the class name unless ClassIDAttribute gives one.
    const QString& ID() const { return fID; }
    // Further accepted IDs, one per OtherClassIDAttribute, ancestors' first.
    const QStringList& OtherIDs() const { return fOtherIDs; }
    // Description, type description and category are translated.
    const QString& TypeDescription() const { return fTypeDescription; }
    // The class name unless ClassDescriptionAttribute gives one.
    const QString& Description() const { return fDescription; }
    const QString& Category() const { return fCategory; }
    qint32 Priority() const { return fPriority; }
    const QString& Color() const { return fColor; }
    // Null unless FactoryClassAdapterClassAttribute gives one.
    TClass FactoryClassAdapterClass() const { return fFactoryClassAdapterClass; }

protected:
    void InitializeDefaults() override;
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fID;
    QStringList fOtherIDs;
    QString fTypeDescription;
    QString fDescription;
    QString fCategory;
    qint32 fPriority = 0;
    QString fColor;
    TClass fFactoryClassAdapterClass = nullptr;
};

// The configuration class of iClass, found once and remembered. A class
// without ClassConfigClassAttribute in its ancestry raises EAssertionFailed
// ("Config class not set for " and the class name).
TClass GetClassConfigClass(TClass iClass);

// The configuration of iClass: created through iConfigClass's virtual
// constructor and initialised on first use, the same object afterwards.
// Configurations are never changed after their initialisation, so they are
// read without locking.
const TClassConfig& GetOrCreateClassConfig(TClass iClass, TClass iConfigClass);

// Both in one, as the configuration class TConfig of the caller's hierarchy;
// raises EAssertionFailed when iClass is configured by another class.
template <class TConfig>
const TConfig& GetClassConfig(TClass iClass)
{
    const TClassConfig& config = GetOrCreateClassConfig(iClass, GetClassConfigClass(iClass));
    if (!config.ClassInfo().InheritsFrom(ClassOf<TConfig>()))
        throw EAssertionFailed(QStringLiteral("Config class of %1 is no %2")
                                   .arg(iClass->ClassName(), ClassOf<TConfig>()->ClassName()));
    return static_cast<const TConfig&>(config);
}

// Classes by base class, each list ordered by priority (highest first,
// equal priorities in registration order). Used for GUI classes.
class TClassRegistry
{
public:
    // Adds iClass to the lists of itself and of each of its ancestors.
    void RegisterClass(TClass iClass, qint32 iPriority);
    // The classes registered as iClassType or as a descendant of it.
    QList<TClass> GetClassesByClassType(TClass iClassType) const;

private:
    struct TClassInfo
    {
        TClass TheClass = nullptr;
        qint32 Priority = 0;
    };

    mutable std::mutex fLock;
    QHash<TClass, QList<TClassInfo>> fClassesByClassType;
};
