/*
 * Makes the Nexus dialogs and the two run modes known to the program through class attributes, so
 * no code here creates them. It also lends the exporters a list dialog: Initialize installs the
 * chooser callback and Finalize takes it out again.
 */
#include "modules/Nexus/Forms/NexusFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/Forms/NexusBackendSettingsConfigForm.h"
#include "modules/Nexus/Forms/NexusBackendsConfigPageForm.h"
#include "modules/Nexus/Forms/NexusDatabaseConfigForm.h"
#include "modules/Nexus/Forms/NexusExtPlaylistImporterConfigForm.h"
#include "modules/Nexus/Forms/NexusMainWindows.h"
#include "GUI/Tools/SelectItemForm.h"
#include "modules/Nexus/NexusConnectionChooser.h"

KV_DEFINE_CLASS(TNexusFormsModule, [](TClassInfoBuilder<TNexusFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TNexusBackendSettingsConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNexusBackendsConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNexusDatabaseConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNexusExtPlaylistImporterConfigForm>(), 0));
    // The string is the name of the run mode, tied here to the window class that carries it out.
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("nexusimporter"), ClassOf<TNexusImporterMainWindow>(), 0));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("nexuseditor"), ClassOf<TNexusEditorMainWindow>(), 0));
})

void TNexusFormsModule::Initialize()
{
    TModule::Initialize();
    // The library exporters ask for a connection with the program's list dialog.
    SetNexusConnectionChooser([](const QString& iCaption, const QStringList& iCaptions, int iInitialIndex, int& oIndex) {
        // The last two arguments change places: SelectSingleItem takes the result before the
        // initial row.
        return SelectSingleItem(iCaption, iCaptions, oIndex, iInitialIndex);
    });
}

void TNexusFormsModule::Finalize()
{
    // Removed before the base class finalizes, so no callback of this module stays behind after
    // it.
    SetNexusConnectionChooser({});
    TModule::Finalize();
}
