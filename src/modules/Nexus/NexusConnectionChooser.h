#pragma once

// The choice of one Nexus connection among several, asked of the user. The
// model library has no dialogs: the program's Nexus forms install the
// "Select Item" list dialog here at start, tests install their answer.
// Without one installed a choice fails with a clear error.

#include <QString>
#include <QStringList>

#include <functional>

class INexusBackendSettings;

// True and the chosen row on OK; false on cancel.
using TNexusConnectionChooser =
    std::function<bool(const QString& iCaption, const QStringList& iCaptions, int iInitialIndex, int& oIndex)>;

void SetNexusConnectionChooser(TNexusConnectionChooser iChooser);
bool ChooseNexusConnection(const QString& iCaption, const QStringList& iCaptions, int iInitialIndex, int& oIndex);

// "%s - %s" of a connection's URL, its user information left out, and its
// Default station ID: how connections are offered for a choice.
QString NexusConnectionChoiceCaption(const INexusBackendSettings* iSettings);

// The ID of a connection's Default (primary) station: with the URL, what
// names a connection.
QString NexusStationIDOf(const INexusBackendSettings* iSettings);
