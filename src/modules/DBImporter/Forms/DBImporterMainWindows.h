#pragma once

// The "dbimporter" run mode: signs in to one library database (a single
// enabled connection without the importer-login option connects with its
// stored credentials, otherwise the login dialog asks) and runs the
// importer window until it closes.

#include "DB/GUI/Forms/BaseDBMainWindow.h"

class TDBImporterMainWindow : public TBaseDBMainWindow
{
    KV_CLASS(TDBImporterMainWindow, TBaseDBMainWindow)

public:
    using TBaseDBMainWindow::TBaseDBMainWindow;
    void Run(const IStrings* iParameters) override;
};
