/*
 * Gathers what classes declare through attributes into one configuration object per class, and
 * keeps lists of registered classes by base class. A look-up first finds which configuration class
 * applies, then creates an instance of it, which fills in its defaults and takes the attributes
 * from the root class down to the class itself. Both answers sit in locked tables and are also
 * published through atomics on the class's description, so later look-ups skip the locks. The
 * registry is independent of this and has its own lock.
 */
#include "Foundation/ClassConfig.h"

#include <QCoreApplication>

#include <memory>
#include <unordered_map>

namespace {

// Through the user-interface translation catalogue of the process.
QString Translated(const QString& iText)
{
    // Qt returns the source text when no translation is found. The result is stored in the
    // configuration, so a translator installed after a class's first look-up does not change its
    // texts.
    return QCoreApplication::translate("Kestrova", iText.toUtf8().constData());
}

struct TConfigClasses
{
    std::mutex Lock;
    std::unordered_map<TClass, TClass> ByClass;
};

TConfigClasses& ConfigClasses()
{
    // Constructed on the first call, which C++ makes thread-safe, so a look-up made during static
    // initialisation elsewhere finds the table ready.
    static TConfigClasses configClasses;
    return configClasses;
}

struct TClassConfigs
{
    // Recursive: a configuration's initialisation may ask for another class's.
    std::recursive_mutex Lock;
    // The objects live on the heap because their addresses are handed out as references and cached
    // on the class descriptions; a rehash of the table must not move them.
    std::unordered_map<TClass, std::unique_ptr<const TClassConfig>> ByClass;
};

TClassConfigs& ClassConfigs()
{
    static TClassConfigs classConfigs;
    return classConfigs;
}

TClass FindConfigClass(TClass iClass)
{
    // The chain runs root first and later finds overwrite earlier ones, so the most derived class
    // wins: if the root names A and a descendant names B, the result is B. Null when no class in
    // the chain names one.
    TClass found = nullptr;
    for (TClass owner : iClass->InheritanceChain()) {
        for (const ClassConfigClassAttribute* attribute : owner->Attributes<ClassConfigClassAttribute>())
            found = attribute->Value();
    }
    return found;
}

} // namespace

// ---- TClassConfig ----

KV_DEFINE_CLASS(TClassConfig, [](TClassInfoBuilder<TClassConfig>&) {})

TClassConfig::TClassConfig(TClass iClass)
    : fClass(iClass)
{
}

TClassConfig::~TClassConfig() = default;

// Kept apart from the constructor because it relies on virtual calls, which would not reach a
// derived class's overrides while the base is being constructed.
void TClassConfig::Initialize()
{
    InitializeDefaults();
    for (TClass owner : fClass->InheritanceChain()) {
        for (const TCustomAttribute* attribute : owner->Attributes())
            HandleAttribute(*attribute);
    }
}

void TClassConfig::InitializeDefaults()
{
}

void TClassConfig::HandleAttribute(const TCustomAttribute&)
{
}

// ---- TDefaultClassConfig ----

KV_DEFINE_CLASS(TDefaultClassConfig, [](TClassInfoBuilder<TDefaultClassConfig>&) {})

TDefaultClassConfig::TDefaultClassConfig(TClass iClass)
    : TClassConfig(iClass)
{
}

void TDefaultClassConfig::InitializeDefaults()
{
    TInherited::InitializeDefaults();
    // Set before any attribute is handled, so an attribute replaces it. That includes an
    // ancestor's: a class without its own ClassIDAttribute takes over the nearest inherited one
    // rather than its class name.
    fID = Class()->ClassName();
    fDescription = Class()->ClassName();
}

void TDefaultClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // Called root first, so single values end as the most derived class set them while other IDs
    // pile up: priority 1 on the parent and 5 on the child gives 5, but other IDs "A" and "B" give
    // both.
    TInherited::HandleAttribute(iAttribute);
    if (const auto* id = AttributeAs<ClassIDAttribute>(iAttribute))
        fID = id->Value();
    else if (const auto* otherID = AttributeAs<OtherClassIDAttribute>(iAttribute))
        fOtherIDs.append(otherID->Value());
    else if (const auto* typeDescription = AttributeAs<ClassTypeDescriptionAttribute>(iAttribute))
        fTypeDescription = Translated(typeDescription->Value());
    else if (const auto* description = AttributeAs<ClassDescriptionAttribute>(iAttribute))
        fDescription = Translated(description->Value());
    else if (const auto* category = AttributeAs<ClassCategoryAttribute>(iAttribute))
        fCategory = Translated(category->Value());
    else if (const auto* priority = AttributeAs<ClassPriorityAttribute>(iAttribute))
        fPriority = priority->Value();
    else if (const auto* color = AttributeAs<ClassColorAttribute>(iAttribute))
        fColor = color->Value();
    else if (const auto* adapterClass = AttributeAs<FactoryClassAdapterClassAttribute>(iAttribute))
        fFactoryClassAdapterClass = adapterClass->Value();
}

// ---- lookups ----

// Both answers are kept on the class's description once found: creating an
// object reads them with one atomic load each, no lock and no table. The
// process-wide locks are taken only the first time a class is asked about.
struct TClassConfigCache
{
    static std::atomic<TClass>& ConfigClass(TClass iClass) { return iClass->fConfigClass; }
    static std::atomic<const TClassConfig*>& Config(TClass iClass) { return iClass->fClassConfig; }
};

TClass GetClassConfigClass(TClass iClass)
{
    std::atomic<TClass>& cached = TClassConfigCache::ConfigClass(iClass);
    // Pairs with the release store below. Null means not looked up yet, since a failed search
    // stores nothing.
    if (const TClass known = cached.load(std::memory_order_acquire))
        return known;
    TConfigClasses& configClasses = ConfigClasses();
    std::lock_guard lock(configClasses.Lock);
    auto found = configClasses.ByClass.find(iClass);
    if (found == configClasses.ByClass.end()) {
        const TClass configClass = FindConfigClass(iClass);
        // Raised before anything is recorded, so each later request for such a class searches and
        // raises again.
        if (!configClass)
            throw EAssertionFailed(QStringLiteral("Config class not set for %1").arg(iClass->ClassName()));
        found = configClasses.ByClass.emplace(iClass, configClass).first;
    }
    cached.store(found->second, std::memory_order_release);
    return found->second;
}

// iConfigClass counts only when the configuration is first built; a later call with a different
// one still gets the existing object.
const TClassConfig& GetOrCreateClassConfig(TClass iClass, TClass iConfigClass)
{
    std::atomic<const TClassConfig*>& cached = TClassConfigCache::Config(iClass);
    if (const TClassConfig* known = cached.load(std::memory_order_acquire))
        return *known;
    TClassConfigs& classConfigs = ClassConfigs();
    std::lock_guard lock(classConfigs.Lock);
    if (auto found = classConfigs.ByClass.find(iClass); found != classConfigs.ByClass.end()) {
        // Made by another thread meanwhile.
        return *found->second;
    }
    // Built with the lock held, and entered in the table only after Initialize. If that raises,
    // the unique_ptr frees the object and the next call starts afresh. Initialisation must not ask
    // for the configuration of the same class, which is not in the table yet.
    std::unique_ptr<TClassConfig> config(iConfigClass->NewInstance<TClassConfig>(iClass));
    config->Initialize();
    // Taken before the move below empties config; the object itself stays where it is.
    const TClassConfig& result = *config;
    classConfigs.ByClass.emplace(iClass, std::move(config));
    // Published complete: a reader that sees the pointer sees the whole configuration.
    cached.store(&result, std::memory_order_release);
    return result;
}

// ---- TClassRegistry ----

void TClassRegistry::RegisterClass(TClass iClass, qint32 iPriority)
{
    std::lock_guard lock(fLock);
    for (TClass owner = iClass; owner; owner = owner->Parent()) {
        QList<TClassInfo>& classes = fClassesByClassType[owner];
        // After every entry of the same or a higher priority.
        qsizetype position = 0;
        // With priorities 10, 5, 5, 1 in the list, a new 5 stops at position 3, behind its equals
        // and before the 1. Registering a class twice gives two entries.
        while (position < classes.size() && classes.at(position).Priority >= iPriority)
            ++position;
        classes.insert(position, TClassInfo{iClass, iPriority});
    }
}

QList<TClass> TClassRegistry::GetClassesByClassType(TClass iClassType) const
{
    std::lock_guard lock(fLock);
    QList<TClass> result;
    // An unknown class type yields an empty list, and asking for it adds no entry.
    for (const TClassInfo& entry : fClassesByClassType.value(iClassType))
        result.append(entry.TheClass);
    return result;
}
