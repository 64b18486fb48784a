#pragma once

// The "Reports" page of the database window: present while the reports
// module is loaded, following the window's station.

class TDBMainForm;
class TDBReportsForm;

// Once at program start.
void RegisterDBReportsWindowEntries();
// The window's reports page; null when it has none.
TDBReportsForm* DBReportsPage(const TDBMainForm& iForm);
