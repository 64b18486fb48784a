#include "Classes/Fakes/JournalModule.h"

#include <utility>

TJournalModule::TJournalModule(IInstanceData* iInstance, QString iName, QStringList& ioJournal)
    : TModule(iInstance)
    , fName(std::move(iName))
    , fJournal(ioJournal)
{
    Record(QStringLiteral("Create"));
}

void TJournalModule::InitializeClasses()
{
    TModule::InitializeClasses();
    Record(QStringLiteral("InitializeClasses"));
}

void TJournalModule::Initialize()
{
    Record(QStringLiteral("Initialize"));
}

void TJournalModule::Finalize()
{
    Record(QStringLiteral("Finalize"));
}

void TJournalModule::Record(const QString& iStep) const
{
    fJournal.append(iStep + u' ' + fName);
}

KV_DEFINE_CLASS(TJournalModule, [](TClassInfoBuilder<TJournalModule>&) {})
