#pragma once

// The configuration page "Databases\MusicMaster Nexus" (also offered while
// the program runs): the Nexus module's list of server connections, each
// edited with the connection dialog. Saving writes the list into the
// category "MusicMaster" as one "NexusBackend" section per connection, from
// where the module reads it at the next start.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class INexusBackendSettingsList;

class TNexusBackendsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TNexusBackendsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TNexusBackendsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TNexusBackendsConfigPageForm() override;

    void SaveConfig() override;

private:
    // The module's own list, kept alive while the page shows it.
    TRef<INexusBackendSettingsList> fBackends;
};
