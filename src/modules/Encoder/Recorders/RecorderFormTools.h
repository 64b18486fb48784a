#pragma once

// Controls the recorders' settings dialogs share: the list of record
// inputs, the item type check list of the cue sheet pages and the output
// file dialog. GUI thread only.

#include "Foundation/PlaylistItemTypes.h"

#include <QString>

class IFileEncoderSettings;
class IInstanceData;
class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;
class QWidget;

namespace RecorderForms {

QString Translated(const char* iText);
// iCaption ("Aircheck Input %1") for inputs 1..8.
QComboBox* NewInputCombo(const char* iCaption, QWidget* iParent);
// The input number iNumber selected (clamped to the list).
void SelectInput(QComboBox* iCombo, int iNumber);
// All item types with their captions (custom ones from gui/"PlaylistItemTypeCaptions").
QListWidget* NewItemTypeCheckList(IInstanceData* iInstance, QWidget* iParent);
void CheckItemTypes(QListWidget* iList, TPlaylistItemTypes iTypes);
// The "Cue Sheet" page of iTabs: its check box and its item type list.
void AddCueSheetPage(IInstanceData* iInstance, QTabWidget* iTabs, QCheckBox*& oCueSheet, QListWidget*& oItemTypes);
TPlaylistItemTypes CheckedItemTypes(const QListWidget* iList);
// The save dialog "Select Output File" for files of iSettings' format,
// opening in iFolder with iName proposed; empty when cancelled.
QString AskOutputFile(QWidget* iParent, const IFileEncoderSettings* iSettings, const QString& iFolder,
                      const QString& iName);

}  // namespace RecorderForms
