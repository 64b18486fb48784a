#pragma once

// The advertising entries of the database window: the dialog behind
// "Administration" > "Advertising Settings..." for the current station, and
// the "Advertising" page, shown while the station has a block filled by the
// campaigns.

class TDBMainForm;
class TDBAdvertisingMainForm;

// Once at program start; enters the advertising item's template editor too.
void RegisterDBAdvertisingWindowEntries();
// What the menu entry does: the settings dialog, run modally; true on OK.
bool RunAdvertisingSettings(TDBMainForm& iForm);
// The window's advertising page; null when it has none.
TDBAdvertisingMainForm* DBAdvertisingPage(const TDBMainForm& iForm);
