#pragma once

// The interfaces scripts will see once their parts of the program exist,
// by subsystem. A table for one of them is added to its binding unit (for
// the core interfaces: its name stays in KestrovaInterfaces.list and the
// generator finds the new C++ declaration) and the name leaves this list;
// the list only shrinks.

#include <QString>
#include <QStringList>

#include <vector>

struct TPendingScriptInterfaces
{
    QString Subsystem;
    QStringList Interfaces;
};

const std::vector<TPendingScriptInterfaces>& PendingScriptInterfaces();
