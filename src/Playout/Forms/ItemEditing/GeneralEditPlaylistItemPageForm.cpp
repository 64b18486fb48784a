/*
 * Edits the properties common to playlist items and previews their icon. DoLoadItem fills the
 * widgets and DoSaveItem writes most of them back, but title, artist and icon changes reach the
 * item at once. The colour waits in fColor until saving. Each icon change ends in UpdatePreview,
 * which decodes on a pool thread and posts the picture back to the GUI thread, where a request
 * number discards outdated results. The two choosers are replaceable functions, so selection logic
 * runs without a real dialog.
 */
#include "Playout/Forms/ItemEditing/GeneralEditPlaylistItemPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

using ItemPages::Translated;

KV_DEFINE_CLASS(TGeneralEditPlaylistItemPageForm, [](TClassInfoBuilder<TGeneralEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("General")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("General")));
    b.Attribute(ClassPriorityAttribute(0));
})

namespace {

const QString cMain = QStringLiteral("Kestrova");

QString PictureFilter()
{
    QStringList patterns;
    // The list follows the image formats Qt can read at run time. With jpg and png alone, the
    // filter becomes "All pictures (*.jpg *.png)".
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return Translated("All pictures") + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
}

// The picture of an embedded icon or an icon file; a null image for none,
// one too large or one that does not decode. Runs on a worker thread.
QImage DecodeIcon(const QByteArray& iData, const QString& iFile)
{
    QImage image;
    // Embedded data takes precedence over the file. If it is too large or does not decode, the
    // result is a null image and the file is not tried.
    if (!iData.isEmpty()) {
        if (iData.size() <= cMaxIconFileSize)
            image.loadFromData(iData);
        return image;
    }
    if (iFile.isEmpty())
        return image;
    // The exception has to stop here, because the pool job that calls this has no handler of its
    // own.
    try {
        image.loadFromData(ReadFileBytes(iFile, cMaxIconFileSize));
    } catch (const Exception&) {
        // A missing or oversized icon shows no preview.
    }
    return image;
}

} // namespace

TGeneralEditPlaylistItemPageForm::TGeneralEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                   IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* form = new QFormLayout(this);
    edTitle = new QLineEdit(this);
    edArtist = new QLineEdit(this);
    cbType = new QComboBox(this);
    memComment = new QPlainTextEdit(this);
    edEnding = new QLineEdit(this);
    edDuration = new QLineEdit(this);
    pnlColor = new QLabel(this);
    // Without this the label would not paint the Window colour that ShowColor puts into its
    // palette.
    pnlColor->setAutoFillBackground(true);
    pnlColor->setMinimumWidth(120);
    // A QLabel has no clicked signal, so the event filter opens the colour selection when the
    // panel is pressed.
    pnlColor->installEventFilter(this);
    btnColorSelect = new QPushButton(Translated("Select..."), this);
    btnColorClear = new QPushButton(Translated("Clear"), this);
    imgIcon = new QLabel(this);
    imgIcon->setFixedSize(64, 64);
    btnIconSelect = new QPushButton(Translated("Select..."), this);
    // The clicked signal does not carry the modifier keys; the filter notes Shift at the press,
    // before clicked arrives.
    btnIconSelect->installEventFilter(this);
    btnIconClear = new QPushButton(Translated("Clear"), this);
    edInternalID = new QLineEdit(this);
    edInternalID->setReadOnly(true);
    edExternalID = new QLineEdit(this);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(pnlColor, 1);
    colorRow->addWidget(btnColorSelect);
    colorRow->addWidget(btnColorClear);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(imgIcon);
    iconRow->addWidget(btnIconSelect);
    iconRow->addWidget(btnIconClear);
    iconRow->addStretch(1);
    form->addRow(Translated("Title:"), edTitle);
    form->addRow(Translated("Artist:"), edArtist);
    form->addRow(Translated("Type:"), cbType);
    form->addRow(Translated("Comment/Description:"), memComment);
    form->addRow(Translated("Ending:"), edEnding);
    form->addRow(Translated("Duration:"), edDuration);
    form->addRow(Translated("Color:"), colorRow);
    form->addRow(Translated("Icon:"), iconRow);
    form->addRow(Translated("Internal ID:"), edInternalID);
    form->addRow(Translated("External ID:"), edExternalID);

    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    // Load and save cast directly between the combo index and TPlaylistItemType. The captions must
    // therefore stay in the order of the enum values, starting at 0, with none left out or sorted.
    cbType->addItems(config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"),
                                                     QStringLiteral("PlaylistItemTypeCaptions"))
                            : types.Captions({}));
    cbType->setMaxVisibleItems(32);
    // Paired with SaveCustomColors in the destructor; both are given null when there is no
    // configuration.
    ItemPages::LoadCustomColors(config);
    if (config)
        fIconFolder = config->ReadString(cMain, QStringLiteral("Options"), QStringLiteral("IconFolder"), QString());

    ChooseColor = [this](const QColor& iInitial) -> std::optional<QColor> {
        const QColor color = QColorDialog::getColor(iInitial, this);
        // A cancelled colour dialog returns an invalid colour, which becomes nullopt so that
        // SelectColor keeps the present one.
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    ChoosePicture = [this](const QString& iFolder) {
        return QFileDialog::getOpenFileName(this, Translated("Select Icon"), iFolder, PictureFilter());
    };

    // textEdited fires for user input and not for setText, so filling the field does not write
    // back to the item. fLoading guards the same case a second time.
    connect(edTitle, &QLineEdit::textEdited, this, [this](const QString& iText) {
        if (Item() && !fLoading)
            Item()->SetTitle(iText);
    });
    connect(edArtist, &QLineEdit::textEdited, this, [this](const QString& iText) {
        if (Item() && !fLoading)
            Item()->SetArtist(iText);
    });
    // Runs on Enter or when focus leaves the field. Reformatting at each keystroke would change
    // the text under the user's cursor.
    connect(edDuration, &QLineEdit::editingFinished, this, &TGeneralEditPlaylistItemPageForm::DurationEditingFinished);
    connect(btnColorSelect, &QPushButton::clicked, this, &TGeneralEditPlaylistItemPageForm::SelectColor);
    connect(btnColorClear, &QPushButton::clicked, this, &TGeneralEditPlaylistItemPageForm::ClearColor);
    // SelectIcon can raise when the picture is too large or unreadable, and the error is shown
    // here instead of passing into Qt.
    connect(btnIconSelect, &QPushButton::clicked, this, [this] {
        try {
            SelectIcon(fShiftOnPress);
        } catch (const Exception& error) {
            QMessageBox::critical(this, Translated("Select Icon"), error.Message());
        }
    });
    connect(btnIconClear, &QPushButton::clicked, this, &TGeneralEditPlaylistItemPageForm::ClearIcon);
    // Brings the panel, fColor and the Clear button into agreement before an item is loaded.
    ShowColor(clNone);
}

TGeneralEditPlaylistItemPageForm::~TGeneralEditPlaylistItemPageForm()
{
    // The base class is destroyed after this body, so Instance() can still be used here.
    ItemPages::SaveCustomColors(Instance() ? Instance()->GetConfig() : nullptr);
}

bool TGeneralEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return iItemInfo.Item != nullptr;
}

void TGeneralEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    IPlaylistItem* item = Item();
    if (!item)
        return;
    // Keeps the title and artist handlers from writing to the item while the fields are being
    // filled.
    fLoading = true;
    edTitle->setText(item->GetTitle());
    edArtist->setText(item->GetArtist());
    cbType->setCurrentIndex(static_cast<int>(item->GetItemType()));
    // The text is remembered so that DoSaveItem can tell an untouched duration from a changed one.
    // For an item of 125.4 seconds the text lacks the fraction, and parsing it back would store
    // 125.
    fLoadedDuration = FormatSecondsHMS(item->GetDuration());
    edDuration->setText(fLoadedDuration);
    edDuration->setEnabled(item->GetCapabilities().Contains(picEditDuration));
    edEnding->setText(item->GetEndType());
    edInternalID->setText(item->GetDatabaseID());
    edExternalID->setText(item->GetExternalID());
    memComment->setPlainText(item->GetComment());
    // Also sets fColor, so saving without choosing a colour writes the loaded one back.
    ShowColor(item->GetColor());
    fLoading = false;
    UpdatePreview();
}

void TGeneralEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    IPlaylistItem* item = Item();
    if (!item)
        return;
    // The scope spans all setters below and closes on return or on an exception. QueryForced
    // raises if the item has no IUpdateObject.
    const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(item));
    // A combo box without a selection has index -1, which is raised to 0 and so stores the first
    // type.
    item->SetItemType(static_cast<TPlaylistItemType>(qMax(0, cbType->currentIndex())));
    // The duration is written only if the item allows editing it and the text differs from the one
    // loaded.
    if (item->GetCapabilities().Contains(picEditDuration) && edDuration->text() != fLoadedDuration)
        item->SetDuration(ParseDuration(edDuration->text()));
    item->SetEndType(edEnding->text());
    item->SetExternalID(edExternalID->text());
    item->SetComment(memComment->toPlainText());
    // The attributes page, saved after this one, writes them back.
    item->GetAttributes()->Clear();
    item->SetColor(fColor);
}

// Refreshes the duration alone, so other fields being edited keep their text. Bit 0 of the details
// must be set: 5 passes the test, 6 does not. An item with pioDontUpdateDuration is left alone
// too.
void TGeneralEditPlaylistItemPageForm::ItemChange(quint32 iDetails)
{
    IPlaylistItem* item = Item();
    if (!item || !(iDetails & 1) || item->GetOptions().Contains(pioDontUpdateDuration))
        return;
    edDuration->setText(FormatSecondsHMS(item->GetDuration()));
}

void TGeneralEditPlaylistItemPageForm::SetDefaultFocus() { edTitle->setFocus(); }

// Parses the text and formats the result again, so the field ends up in the standard notation. If
// parsing raises, seconds stays 0 and the field shows the text for zero.
void TGeneralEditPlaylistItemPageForm::DurationEditingFinished()
{
    if (!edDuration->isEnabled())
        return;
    double seconds = 0;
    try {
        seconds = ParseDuration(edDuration->text());
    } catch (const Exception&) {
        // A number too large reads as nothing typed.
    }
    const QString text = FormatSecondsHMS(seconds);
    // setText resets the cursor and the undo history, so it is skipped when the text is already in
    // standard form.
    if (text != edDuration->text())
        edDuration->setText(text);
}

// The one place that changes fColor, which keeps the panel, the Clear button and the value to be
// saved in step. The item itself is not touched until DoSaveItem.
void TGeneralEditPlaylistItemPageForm::ShowColor(TColor iColor)
{
    fColor = iColor;
    QPalette palette = pnlColor->palette();
    if (iColor == clNone) {
        pnlColor->setText(Translated("(not set)"));
        // The label's palette may still hold an earlier colour, so the application's own
        // background is put back.
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    } else {
        pnlColor->setText(QString());
        palette.setColor(QPalette::Window, TColorToQColor(iColor));
    }
    pnlColor->setPalette(palette);
    btnColorClear->setEnabled(iColor != clNone);
}

void TGeneralEditPlaylistItemPageForm::SelectColor()
{
    // Calling an empty std::function throws, so a chooser that was reset makes this do nothing.
    if (!ChooseColor)
        return;
    // clNone marks the absence of a colour and cannot be shown as one, so the dialog starts from
    // white.
    const QColor initial = fColor == clNone ? QColor(Qt::white) : TColorToQColor(fColor);
    if (const std::optional<QColor> chosen = ChooseColor(initial))
        ShowColor(QColorToTColor(*chosen));
}

void TGeneralEditPlaylistItemPageForm::ClearColor() { ShowColor(clNone); }

// Writes to the item immediately. With iShift the picture's bytes are embedded; otherwise just its
// path is kept. Cancelling the dialog changes nothing.
void TGeneralEditPlaylistItemPageForm::SelectIcon(bool iShift)
{
    IPlaylistItem* item = Item();
    if (!item || !ChoosePicture)
        return;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const QString start = config ? GetDefaultDirectory(config, ddSelectIcon, fIconFolder) : fIconFolder;
    const QString file = ChoosePicture(start);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    if (iShift) {
        // The size is checked before anything is read.
        const QByteArray bytes = ReadFileBytes(file, cMaxIconFileSize);
        // Opened after the read has succeeded, so a picture that is refused leaves the old icon in
        // place.
        const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(item));
        item->SetIconData(bytes);
        item->SetIconFilename(info.fileName());
    } else {
        QString name = info.absoluteFilePath();
        if (!fIconFolder.isEmpty()) {
            // The closing slash makes the prefix match whole folder names. With the folder /icons,
            // /icons/news/a.png becomes news/a.png, while /icons2/a.png keeps its full path.
            const QString folder = QDir::cleanPath(QDir(fIconFolder).absolutePath()) + u'/';
            if (name.startsWith(folder, Qt::CaseInsensitive))
                name = name.mid(folder.size());
        }
        const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(item));
        // Old embedded bytes must go, since DecodeIcon prefers them and would go on showing the
        // former picture.
        item->SetIconData(QByteArray());
        item->SetIconFilename(name);
    }
    UpdatePreview();
}

void TGeneralEditPlaylistItemPageForm::ClearIcon()
{
    if (IPlaylistItem* item = Item()) {
        const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(item));
        item->SetIconData(QByteArray());
        item->SetIconFilename(QString());
    }
    UpdatePreview();
}

void TGeneralEditPlaylistItemPageForm::UpdatePreview()
{
    IPlaylistItem* item = Item();
    const QByteArray data = item ? item->GetIconData() : QByteArray();
    QString file = item ? item->GetIconFilename() : QString();
    // Undoes the shortening in SelectIcon: news/a.png is looked up in the icon folder again.
    // Absolute paths are used as they are.
    if (!file.isEmpty() && QFileInfo(file).isRelative() && !fIconFolder.isEmpty())
        file = QDir(fIconFolder).filePath(file);
    // Counted up even when there is no icon to decode, so a decode still running cannot bring back
    // a cleared picture.
    const quint64 request = ++fPreviewRequest;
    fPreview = QImage();
    imgIcon->clear();
    if (data.isEmpty() && file.isEmpty()) {
        fPreviewPending = false;
        return;
    }
    fPreviewPending = true;
    // Read here because the worker must not touch widgets.
    const int width = imgIcon->width();
    // The page may be destroyed while the decode runs. The worker just passes this pointer along;
    // it is tested on the GUI thread.
    QPointer<TGeneralEditPlaylistItemPageForm> self(this);
    QThreadPool::globalInstance()->start([self, request, data, file, width] {
        QImage image = DecodeIcon(data, file);
        // The worker stays with QImage and leaves QPixmap to the GUI thread. Scaling keeps the
        // proportions, so 256 by 128 becomes 64 by 32 for a width of 64.
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32).scaledToWidth(width, Qt::SmoothTransformation);
        // Posted to the application object, which does not depend on the page still existing, and
        // run in the GUI thread's event loop.
        QMetaObject::invokeMethod(
            qApp,
            [self, request, image] {
                // If request 1 finishes after request 2 was started, its picture is dropped and
                // fPreviewPending stays set until request 2 reports.
                if (!self || request != self->fPreviewRequest)
                    return;
                self->fPreview = image;
                self->fPreviewPending = false;
                self->imgIcon->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
            },
            Qt::QueuedConnection);
    });
}

// Watches the icon button and the colour panel, then hands the event on to the base class, so the
// button still reacts normally.
bool TGeneralEditPlaylistItemPageForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iEvent->type() == QEvent::MouseButtonPress) {
        // Shift counts as it was at the press; letting go of it before the mouse button still
        // embeds the picture.
        if (iWatched == btnIconSelect)
            fShiftOnPress = static_cast<QMouseEvent*>(iEvent)->modifiers().testFlag(Qt::ShiftModifier);
        else if (iWatched == pnlColor)
            SelectColor();
    } else if (iEvent->type() == QEvent::KeyPress && iWatched == btnIconSelect) {
        // Covers operating the button from the keyboard, and also replaces a Shift state left over
        // from an earlier mouse press.
        fShiftOnPress = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    }
    return TBaseEditPlaylistItemPageForm::eventFilter(iWatched, iEvent);
}
