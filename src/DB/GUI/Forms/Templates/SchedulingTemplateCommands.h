#pragma once

// How the database window's "Templates" menu reaches the music and
// transition template editors until the template administration window
// exists: "Edit Music Template..." / "New Music Template..." and "Edit
// Transition Template..." / "New Transition Template...". What the
// editor's OK gives back is stored (POST "/templates/<kind>/items" for a
// new template, PUT "/templates/<kind>/items/%s" for a changed one, kind
// "music" or "transitions").
//
// GUI thread.

#include "DB/DBAccessIntf.h"

#include <QString>

#include <functional>

class IDBMusicTemplate;
class IDBSchedulingTemplate;
class IDBTransitionTemplate;
class IInstanceData;
class QDialog;
class QMenu;
class QWidget;

// Runs an editor modally; default exec().
using TRunSchedulingTemplateEditor = std::function<int(QDialog& iForm)>;

TRef<IDBMusicTemplate> LoadMusicTemplate(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID);
TRef<IDBTransitionTemplate> LoadTransitionTemplate(IInstanceData* iInstance, IDBAccess* iDatabase,
                                                   const QString& iID);
// Stores iTemplate under iKind ("music", "transitions"): added when it has
// no ID (the new ID is set), else updated.
void SaveSchedulingTemplate(IDBAccess* iDatabase, const QString& iKind, IDBSchedulingTemplate* iTemplate);
// The editor on the template of iID (empty: a new one); true when OK saved it.
bool EditMusicTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                       const TRunSchedulingTemplateEditor& iRun = {});
bool EditTransitionTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                            const TRunSchedulingTemplateEditor& iRun = {});
// Adds the four entries to the "Templates" menu.
void AddSchedulingTemplateEntries(QMenu* iMenu, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase);
