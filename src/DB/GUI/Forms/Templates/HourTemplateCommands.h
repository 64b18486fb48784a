#pragma once

// How the database window reaches the hour template editor until the
// template administration window exists: its "Templates" menu lists the
// library's hour templates ("Edit Hour Template..."), makes a new one
// ("New Hour Template...") and saves what the editor's OK gives back
// (POST "/templates/hour/items" for a new template, PUT
// "/templates/hour/items/%s" for a changed one).
//
// GUI thread.

#include "DB/DBAccessIntf.h"

#include <QString>

#include <functional>

class IDBTemplate;
class IInstanceData;
class QMainWindow;
class QMenuBar;
class QWidget;
class TDBAdminTemplateEditForm;

// Runs the editor modally; default exec().
using TRunTemplateEditor = std::function<int(TDBAdminTemplateEditForm& iForm)>;

// The template of iID as the library has it (its ID set).
TRef<IDBTemplate> LoadHourTemplate(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID);
// Stores iTemplate: added when it has no ID (the new ID is set), else updated.
void SaveHourTemplate(IDBAccess* iDatabase, IDBTemplate* iTemplate);
// Opens the editor on the template of iID (empty: a new template) for the
// database's default station; true when OK saved it.
bool EditHourTemplate(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iID,
                      const TRunTemplateEditor& iRun = {});
// Adds the "Templates" menu to iWindow.
void AddHourTemplateMenu(QMainWindow* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase);
// The same on a menu bar; iWindow owns the editors it opens.
void AddHourTemplateMenu(QMenuBar* iMenuBar, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase);
