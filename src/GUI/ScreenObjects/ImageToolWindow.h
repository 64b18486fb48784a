#pragma once

// The image screen object ("Image"): one picture file, centred, the window
// as high as the picture. "Filename" is stored after the tool-window keys.
// A file that cannot be read keeps the picture shown before. Pictures are
// read with caps: at most cMaxScreenPictureBytes of file and
// cMaxScreenPictureSide pixels a side, checked before decoding.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <QImage>

class QLabel;

inline constexpr qint64 cMaxScreenPictureBytes = 32 * 1024 * 1024;
inline constexpr int cMaxScreenPictureSide = 16384;

// The picture of a file within the caps; false (and oImage untouched) for a
// file that is missing, too large, no picture or undecodable.
bool LoadScreenPicture(const QString& iFilename, QImage& oImage);

class IImageToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{A6E2F08C-3D91-4B57-8C14-E9B07D5A2F63}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;

protected:
    ~IImageToolWindow() override = default;
};

class TImageToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IImageToolWindow
{
    KV_CLASS(TImageToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TImageToolWindowConfigObject(IInstanceData* iInstance);

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;

protected:
    ~TImageToolWindowConfigObject() override;

private:
    QString fFilename;
};

class TImageToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TImageToolWindowForm, TBaseToolWindowForm)

public:
    TImageToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TImageToolWindowForm() override;

    void ApplyConfig() override;
    // "Image (<file name without its folder>)".
    QString GetDefaultCaption() const override;
    // The picture's height.
    int GetPreferredHeight() const override;

    QLabel* ImageControl() const { return fImage; }
    const QImage& Picture() const { return fPicture; }

private:
    QLabel* fImage = nullptr;
    QString fFilename;
    QImage fPicture;
};
