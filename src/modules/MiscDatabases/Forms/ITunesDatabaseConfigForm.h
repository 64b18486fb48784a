#pragma once

// The settings dialog of an iTunes library database: page "Settings" with
// the library file ("..." picks it), the path substitution and the hourly
// playlist pattern with what it resolves to now.

#include "GUI/BaseDatabaseConfigForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TiTunesDatabaseConfigForm : public TBaseDatabaseConfigForm
{
    KV_CLASS(TiTunesDatabaseConfigForm, TBaseDatabaseConfigForm)

public:
    TiTunesDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TiTunesDatabaseConfigForm() override;

    // "...": a file dialog preset to the edit; iChoose stands in for it
    // (tests), given the title, the filter and the preset, answering the
    // chosen name or empty for Cancel.
    using TChooseFile = std::function<QString(const QString&, const QString&, const QString&)>;
    void SelectFile(const TChooseFile& iChoose = {});

    QLineEdit* FilenameEdit() const { return edFilename; }
    QLineEdit* SubstPathFromEdit() const { return edSubstPathFrom; }
    QLineEdit* SubstPathToEdit() const { return edSubstPathTo; }
    QLineEdit* PlaylistPatternEdit() const { return edPlaylistPattern; }
    QLabel* PlaylistPatternSample() const { return lblPlaylistPatternSample; }
    QPushButton* SelectButton() const { return btnSelectDir; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateSample();

    QLineEdit* edFilename = nullptr;
    QPushButton* btnSelectDir = nullptr;
    QLineEdit* edSubstPathFrom = nullptr;
    QLineEdit* edSubstPathTo = nullptr;
    QLineEdit* edPlaylistPattern = nullptr;
    QLabel* lblPlaylistPatternSample = nullptr;
};
