#pragma once

// TGeneralEditPlaylistItemPageForm ("General"): title, artist, type,
// comment, ending, duration, colour, icon and the IDs of any item. Title
// and artist go into the dialog's clone as they are typed; the rest on
// save. A duration left as loaded is not written back, so its fraction of
// a second stays; a typed one is stored in whole parsed seconds. The
// colour 0x1FFFFFFF (clNone) is "(not set)".
//
// Icons: "Select..." stores the path of the picture (relative to the
// icon folder when it lies in it); with Shift held while the button is
// pressed it embeds the picture's bytes instead. Pictures above 4 MiB are
// refused before a byte is read, and the preview is decoded on a worker
// thread, so a large or slow picture never holds up the window.
//
// GUI thread only.

#include "Foundation/ColorTools.h"
#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include <QImage>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Embedded icons and icon files read for the preview are at most this big.
inline constexpr qint64 cMaxIconFileSize = 4 * 1024 * 1024;

class TGeneralEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TGeneralEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TGeneralEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TGeneralEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;
    void ItemChange(quint32 iDetails) override;
    void SetDefaultFocus() override;

    // The colour dialog (initial colour; nothing when cancelled) and the
    // picture dialog (start folder; empty when cancelled); tests replace them.
    std::function<std::optional<QColor>(const QColor&)> ChooseColor;
    std::function<QString(const QString&)> ChoosePicture;

    // "Leaving Duration:": re-formats the typed text.
    void DurationEditingFinished();
    void SelectColor();
    void ClearColor();
    // iShift: whether Shift was held when the button was pressed.
    void SelectIcon(bool iShift);
    void ClearIcon();

    TColor PanelColor() const { return fColor; }
    bool PreviewPending() const { return fPreviewPending; }
    const QImage& Preview() const { return fPreview; }
    const QString& IconFolder() const { return fIconFolder; }

    QLineEdit* TitleEdit() const { return edTitle; }
    QLineEdit* ArtistEdit() const { return edArtist; }
    QComboBox* TypeCombo() const { return cbType; }
    QPlainTextEdit* CommentEdit() const { return memComment; }
    QLineEdit* EndingEdit() const { return edEnding; }
    QLineEdit* DurationEdit() const { return edDuration; }
    QLabel* ColorPanel() const { return pnlColor; }
    QPushButton* ColorClearButton() const { return btnColorClear; }
    QPushButton* IconSelectButton() const { return btnIconSelect; }
    QPushButton* IconClearButton() const { return btnIconClear; }
    QLabel* IconPreview() const { return imgIcon; }
    QLineEdit* InternalIDEdit() const { return edInternalID; }
    QLineEdit* ExternalIDEdit() const { return edExternalID; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void ShowColor(TColor iColor);
    void UpdatePreview();

    QLineEdit* edTitle = nullptr;
    QLineEdit* edArtist = nullptr;
    QComboBox* cbType = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLineEdit* edEnding = nullptr;
    QLineEdit* edDuration = nullptr;
    QLabel* pnlColor = nullptr;
    QPushButton* btnColorSelect = nullptr;
    QPushButton* btnColorClear = nullptr;
    QLabel* imgIcon = nullptr;
    QPushButton* btnIconSelect = nullptr;
    QPushButton* btnIconClear = nullptr;
    QLineEdit* edInternalID = nullptr;
    QLineEdit* edExternalID = nullptr;

    bool fShiftOnPress = false;
    QString fLoadedDuration;
    QString fIconFolder;
    TColor fColor = clNone;
    QImage fPreview;
    bool fPreviewPending = false;
    // Numbers the preview decodes; only the newest one shows.
    quint64 fPreviewRequest = 0;
    bool fLoading = false;
};
