#pragma once

// What the item properties dialog's pages share: their translated texts,
// the colour dialog's own colours kept between pages and runs, and the
// progress window a page runs a long job under.

#include "Foundation/Interface.h"

#include <QString>

class IConfiguration;
class IInstanceData;
class IProgressIndicator;
class QWidget;

namespace ItemPages {

QString Translated(const char* iText);

// The custom colours of the colour dialog, kept in "preferences" /
// "CustomColors" as "ColorA" ... "ColorP" (BBGGRR, hexadecimal).
void LoadCustomColors(IConfiguration* iConfig);
void SaveCustomColors(IConfiguration* iConfig);

// A progress window titled iTitle owned by iOwner; closes once released.
TRef<IProgressIndicator> MakePageProgress(QWidget* iOwner, IInstanceData* iInstance, const QString& iTitle);

// A whole number of the text, iDefault when it is empty or none.
int IntOfText(const QString& iText, int iDefault = 0);

} // namespace ItemPages
