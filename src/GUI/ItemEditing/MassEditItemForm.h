#pragma once

// TMassEditItemForm ("Mass Edit"): changes one thing at a time on every
// item of a list: title, artist, ending, type, comment, one named
// attribute, colour, amplification; determines durations, finds cue points,
// measures loudness, normalizes, re-reads metadata from file tags, sidecar
// files or the database and exports metadata to them. Every field has its
// own button, which applies that field to all items at once.
//
// The caller hands over a playlist of the items themselves, so every change
// acts on them: nothing is copied, and Cancel does not undo what already
// ran. OK is enabled once an operation has completed.
//
// An operation runs over the items in list order under a progress window,
// the list held in one update; a failing item asks "Retry", "Ignore",
// "Ignore All" or "Cancel".
//
// GUI thread only; item operations run synchronously on it.

#include "GUI/Windows/BaseInstanceForm.h"

#include <QHash>
#include <QStringList>

#include <functional>

class IAutoCueEngine;
class IDBAccess;
class ILoudnessAnalyzer;
class IPlaylist;
class IPlaylistItem;
class IProgressIndicator;
class QColor;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TTextPlaylistTreeView;

class TMassEditItemForm : public TBaseInstanceForm
{
    KV_CLASS(TMassEditItemForm, TBaseInstanceForm)

public:
    // The answers to a failing item.
    enum TErrorChoice
    {
        ecRetry,
        ecIgnore,
        ecIgnoreAll,
        ecCancel,
        // The question closed some other way: the item runs again.
        ecClosed
    };
    using TAskError = std::function<TErrorChoice(const QString& iText)>;
    // True for Yes (No is the default).
    using TConfirm = std::function<bool(const QString& iText)>;
    // The chosen colour; an invalid one when the dialog was cancelled.
    using TChooseColor = std::function<QColor(const QColor& iInitial)>;
    using TMakeProgress = std::function<TRef<IProgressIndicator>(const QString& iTitle, int iAutoClose)>;
    // One item's work; iProgress reports the item's own progress.
    using TItemOperation = std::function<void(IPlaylistItem* iItem, IProgressIndicator* iProgress)>;

    // Attribute values offered per name.
    static constexpr int cMaxAttributeValues = 10000;

    TMassEditItemForm(QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iPlaylist, bool iAllowDatabaseImportExport,
                      IDBAccess* iDBAccess);
    ~TMassEditItemForm() override;

    IPlaylist* Playlist() const { return fPlaylist.Get(); }
    TTextPlaylistTreeView* TreeView() const { return fTreeView; }

    // Runs iOperation over every item as described above; false when the run
    // was cancelled. iAutoClose is a TAutoClose.
    bool RunOperation(const QString& iTitle, int iAutoClose, const TItemOperation& iOperation);

    // The buttons' work.
    void ApplyTitle();
    void ApplyArtist();
    void ApplyEnding();
    void ApplyType();
    void ApplyComment();
    void ApplyAttribute();
    void ApplyColor();
    void ApplyAmplification();
    void ChooseColorInteractive();
    void ResetColor();
    void DetermineDurations();
    void AutoCueIn();
    void AutoFadeOut();
    void AutoCueOut();
    void AutoCueAll();
    void AnalyzeLoudness();
    void Normalize();
    void RereadFileTag();
    void RereadKMD();
    void RereadDatabase();
    void ExportToFileTag();
    void ExportToKMD();
    void ExportToDatabase();

    // The values offered for the attribute name entered now (filled into
    // the value list); empty without a name.
    QStringList AttributeValueSuggestions();
    QStringList AttributeNames() const;

    QLineEdit* TitleEdit() const { return fTitleEdit; }
    QLineEdit* ArtistEdit() const { return fArtistEdit; }
    QLineEdit* EndingEdit() const { return fEndingEdit; }
    QComboBox* TypeCombo() const { return fTypeCombo; }
    QPlainTextEdit* CommentEdit() const { return fCommentEdit; }
    QComboBox* AttributeNameCombo() const { return fAttributeNameCombo; }
    QComboBox* AttributeValueCombo() const { return fAttributeValueCombo; }
    QPushButton* ApplyAttributeButton() const { return fApplyAttributeButton; }
    QToolButton* ColorSwatch() const { return fColorSwatch; }
    QPushButton* ResetColorButton() const { return fResetColorButton; }
    QSpinBox* AmplificationEdit() const { return fAmplificationEdit; }
    QPushButton* OKButton() const { return fOKButton; }
    QPushButton* LoudnessButton() const { return fLoudnessButton; }
    QPushButton* NormalizeButton() const { return fNormalizeButton; }
    QList<QPushButton*> AutoCueButtons() const { return fAutoCueButtons; }
    QList<QPushButton*> DatabaseButtons() const { return fDatabaseButtons; }

    TAskError AskError;
    TConfirm Confirm;
    TChooseColor ChooseColor;
    TMakeProgress MakeProgress;

private:
    void BuildControls();
    void LoadCommonValues();
    void SetItemsText(void (IPlaylistItem::*iSetter)(const QString&), const QString& iText);
    void AutoCue(quint32 iTypes);
    void Export(const QString& iTitle, const std::function<void(IPlaylistItem* iItem)>& iExport);
    void Guarded(const std::function<void()>& iAction);

    TRef<IPlaylist> fPlaylist;
    bool fAllowDatabaseImportExport = false;
    TRef<IDBAccess> fDBAccess;
    TRef<IAutoCueEngine> fAutoCueEngine;
    TRef<ILoudnessAnalyzer> fLoudnessAnalyzer;
    QHash<QString, QStringList> fAttributeValues;
    bool fColorSet = false;
    bool fColorChosen = false;
    quint32 fChosenColor = 0;

    TTextPlaylistTreeView* fTreeView = nullptr;
    QLineEdit* fTitleEdit = nullptr;
    QLineEdit* fArtistEdit = nullptr;
    QLineEdit* fEndingEdit = nullptr;
    QComboBox* fTypeCombo = nullptr;
    QPlainTextEdit* fCommentEdit = nullptr;
    QComboBox* fAttributeNameCombo = nullptr;
    QComboBox* fAttributeValueCombo = nullptr;
    QPushButton* fApplyAttributeButton = nullptr;
    QToolButton* fColorSwatch = nullptr;
    QPushButton* fResetColorButton = nullptr;
    QSpinBox* fAmplificationEdit = nullptr;
    QPushButton* fOKButton = nullptr;
    QPushButton* fLoudnessButton = nullptr;
    QPushButton* fNormalizeButton = nullptr;
    QList<QPushButton*> fAutoCueButtons;
    QList<QPushButton*> fDatabaseButtons;
};
