#pragma once

// A module that writes each step of its life with its name to a journal the
// test reads ("Create A", "InitializeClasses A", "Initialize A", ...), so
// the order of module calls can be compared whole.

#include "Classes/Objects/Module.h"

#include <QString>
#include <QStringList>

class TJournalModule : public TModule
{
    KV_CLASS(TJournalModule, TModule)

public:
    TJournalModule(IInstanceData* iInstance, QString iName, QStringList& ioJournal);

    void InitializeClasses() override;
    void Initialize() override;
    void Finalize() override;

protected:
    void Record(const QString& iStep) const;

private:
    QString fName;
    QStringList& fJournal;
};
