#pragma once

// The administration dialogs of the "Database" window on an SQL library:
// "Clone database...", "SQL Console" and "Users and Groups...". Both the
// console and user management are for the "Administrator" level only.
//
// GUI thread only.

// Registers (or, with iRegister false, removes) the three openers and the
// user management runner of the REST remote's settings.
void RegisterDBAdminDialogs(bool iRegister = true);
