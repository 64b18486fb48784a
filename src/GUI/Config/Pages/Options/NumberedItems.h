#pragma once

// The numbered lists of file and folder names in a section ("Item0",
// "Item1", ...): reading stops at the first missing or empty number;
// writing erases the section and writes the list from number 0.

#include <QString>
#include <QStringList>

class IConfiguration;

QStringList ReadNumberedItems(IConfiguration* iConfig, const QString& iCategory, const QString& iSection);
void WriteNumberedItems(IConfiguration* iConfig, const QString& iCategory, const QString& iSection,
                        const QStringList& iItems);
