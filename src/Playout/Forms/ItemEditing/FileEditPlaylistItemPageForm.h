#pragma once

// TFileEditPlaylistItemPageForm ("Audio File"): the file names of a file
// item (main, backup and cache names as the database manages them), its
// maximum age with the file whose age counts, and its measured levels.
// "Analyze" measures peak, true peak and R128 loudness of the file with the
// loudness analyser and stores them into the dialog's clone; a level not
// measured (-1000) shows empty.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

class QLineEdit;
class QPushButton;

class TFileEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TFileEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TFileEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TFileEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    void ItemChange(quint32 iDetails) override;

    // Raises when no analyser is registered or the file cannot be decoded.
    void Analyze();

    QLineEdit* FilenameEdit() const { return edFilename; }
    QLineEdit* BackupFilenameEdit() const { return edBackupFilename; }
    QLineEdit* CacheFilenameEdit() const { return edCacheFilename; }
    QLineEdit* MaxAgeEdit() const { return edMaxAge; }
    QLineEdit* MaxAgeFilenameEdit() const { return edMaxAgeFilename; }
    QLineEdit* PeakEdit() const { return edPeak; }
    QLineEdit* TruePeakEdit() const { return edTruePeak; }
    QLineEdit* LoudnessEdit() const { return edLoudness; }
    QPushButton* AnalyzeButton() const { return btnAnalyze; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;

private:
    void ShowLevels();

    QLineEdit* edFilename = nullptr;
    QLineEdit* edBackupFilename = nullptr;
    QLineEdit* edMaxAge = nullptr;
    QLineEdit* edMaxAgeFilename = nullptr;
    QLineEdit* edCacheFilename = nullptr;
    QLineEdit* edPeak = nullptr;
    QLineEdit* edTruePeak = nullptr;
    QLineEdit* edLoudness = nullptr;
    QPushButton* btnAnalyze = nullptr;
};
