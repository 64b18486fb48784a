/*
 * Shows one picture file in a tool window. The config object keeps the file name behind its lock
 * and names the form class that displays it. When settings are applied, the form copies the name,
 * has the loader check and decode the file, and puts the result into a centred label. Caption and
 * preferred height come from the form's own copies, so they follow the last ApplyConfig and not a
 * later change to the object.
 */
#include "GUI/ScreenObjects/ImageToolWindow.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

bool LoadScreenPicture(const QString& iFilename, QImage& oImage)
{
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(iFilename, cMaxScreenPictureBytes);
    } catch (const Exception&) {
        return false;
    }
    // The buffer works on bytes itself and makes no copy, so bytes has to outlive both the buffer
    // and the reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size decides before a pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > cMaxScreenPictureSide || size.height() > cMaxScreenPictureSide)
        return false;
    // The limit counts megabytes: 16384 * 16384 pixels at 4 bytes each give 1024. Qt's lower
    // default would refuse large pictures that pass the side check above.
    reader.setAllocationLimit(int(qint64(cMaxScreenPictureSide) * cMaxScreenPictureSide * 4 / (1024 * 1024)));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    oImage = image;
    return true;
}

KV_DEFINE_CLASS(TImageToolWindowConfigObject, [](TClassInfoBuilder<TImageToolWindowConfigObject>& b) {
    using C = TImageToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("Image")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Image")));
    b.Attribute(FormClassAttribute(ClassOf<TImageToolWindowForm>()));
    b.Implements<IImageToolWindow>();
    b.Field("fFilename", &C::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

TImageToolWindowConfigObject::TImageToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TImageToolWindowConfigObject::~TImageToolWindowConfigObject() = default;

QString TImageToolWindowConfigObject::GetFilename() const { return LockedRead(fFilename); }
void TImageToolWindowConfigObject::SetFilename(const QString& iValue) { LockedWrite(fFilename, iValue); }

KV_DEFINE_CLASS(TImageToolWindowForm, [](TClassInfoBuilder<TImageToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Image")));
})

TImageToolWindowForm::TImageToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                           IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fImage = new QLabel(MainPanel());
    fImage->setObjectName(QStringLiteral("imgImage"));
    fImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(fImage);
}

TImageToolWindowForm::~TImageToolWindowForm() = default;

void TImageToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    if (const TRef<IImageToolWindow> object = Query<IImageToolWindow>(ConfigObject()))
        fFilename = object->GetFilename();
    // Loading goes into a local picture, so after a failure the label, fPicture and the preferred
    // height still belong together.
    QImage picture;
    if (!fFilename.isEmpty() && LoadScreenPicture(fFilename, picture)) {
        fPicture = picture;
        fImage->setPixmap(QPixmap::fromImage(fPicture));
    }
}

QString TImageToolWindowForm::GetDefaultCaption() const
{
    // Both texts go into one arg call, so a file named a%2.png is inserted as it is and its %2 is
    // not replaced.
    return QStringLiteral("%1 (%2)").arg(TBaseToolWindowForm::GetDefaultCaption(), QFileInfo(fFilename).fileName());
}

// Gives 0 until a picture has loaded, since a null QImage has no height.
int TImageToolWindowForm::GetPreferredHeight() const { return fPicture.height(); }
