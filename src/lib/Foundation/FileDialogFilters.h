#pragma once

// File-dialog filters in the "description|patterns|description|patterns"
// form the file dialogs take apart; descriptions are translated.

#include <QString>
#include <QStringList>

// "Kestrova Script files (*.kvs, *.kvsx)|*.kvs;*.kvsx|All files|*.*".
QString GetScriptFileFilter();
// "Kestrova Action List (*.kva)|*.kva|All files|*.*".
QString GetActionListFileFilter();
// "Audio files (L)|L|All files|*.*", L being "*." + each extension joined
// by ";". The extensions are those the factory registers for audio files.
QString GetAudioFileFilter(const QStringList& iAudioFileExtensions);
