/*
 * Lets the user choose the picture file of an image window and see it before saving. Loading
 * copies the object's file name into the form, the button replaces that copy, and saving writes it
 * back, so the object stays unchanged until DoSave. The preview is redrawn from the copy after a
 * load and after a pick, with the same loader and caps as the window itself.
 */
#include "GUI/ScreenObjects/ImageToolWindowConfig.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/ImageToolWindow.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Every format the image reader knows, in one filter and one each.
QString PictureFilter()
{
    // With the formats png and jpg the result is "All pictures (*.png *.jpg)", the form in which
    // Qt's file dialog expects a filter.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return Translated("All pictures") + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
}

QString PickPictureFile(QWidget* iParent, const QString& iFilter)
{
    return QFileDialog::getOpenFileName(iParent, QString(), QString(), iFilter);
}

} // namespace

KV_DEFINE_CLASS(TImageToolWindowConfigForm, [](TClassInfoBuilder<TImageToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IImageToolWindow::InterfaceID()));
})

TImageToolWindowConfigForm::TImageToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
    , PickFile(PickPictureFile)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Appearance"), page);
    auto* groupLayout = new QVBoxLayout(group);
    fPreview = new QLabel(group);
    fPreview->setObjectName(QStringLiteral("imgPreview"));
    fPreview->setAlignment(Qt::AlignCenter);
    fPreview->setMinimumHeight(100);
    groupLayout->addWidget(fPreview, 1);
    auto* load = new QPushButton(Translated("Load..."), group);
    groupLayout->addWidget(load, 0, Qt::AlignLeft);
    layout->addWidget(group);
    // Index 0 puts this page ahead of the tabs the base form has added, and the next line opens
    // the dialog on it.
    Pages()->insertTab(0, page, Translated("Image"));
    Pages()->setCurrentIndex(0);
    connect(load, &QPushButton::clicked, this, [this] { LoadPicture(); });
}

TImageToolWindowConfigForm::~TImageToolWindowConfigForm() = default;

void TImageToolWindowConfigForm::LoadPicture()
{
    // PickFile is public and may be set to an empty function, which would throw when called; that
    // case counts as a cancelled dialog.
    const QString filename = PickFile ? PickFile(this, PictureFilter()) : QString();
    if (filename.isEmpty())
        return;
    // The name is kept even if the file turns out not to be a readable picture; the preview is
    // then blank and DoSave still stores the name.
    fFilename = filename;
    ShowPicture();
}

void TImageToolWindowConfigForm::ShowPicture()
{
    QImage picture;
    // The picture is fitted into the label with its proportions kept: 800 x 400 in a label of 300
    // x 100 becomes 200 x 100. Smaller pictures are enlarged in the same way.
    if (LoadScreenPicture(fFilename, picture))
        fPreview->setPixmap(QPixmap::fromImage(picture.scaled(fPreview->size(), Qt::KeepAspectRatio)));
    else
        fPreview->clear();
}

void TImageToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    fFilename = QueryForced<IImageToolWindow>(iObject)->GetFilename();
    ShowPicture();
}

void TImageToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    QueryForced<IImageToolWindow>(iObject)->SetFilename(fFilename);
}
