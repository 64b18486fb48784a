#pragma once

// The advertising entries of the database window: "Administration" >
// "Advertising Settings..." for the current station.

class TDBMainForm;

// Once at program start.
void RegisterDBAdvertisingWindowEntries();
// What the menu entry does: the settings dialog, run modally.
void RunAdvertisingSettings(TDBMainForm& iForm);
