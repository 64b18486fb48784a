#pragma once

// The image's dialog: page "Image", group "Appearance" with a centred
// preview and "Load...", which picks a picture file of any format the
// program reads. OK stores the chosen file name.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <functional>

class QLabel;

class TImageToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TImageToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TImageToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TImageToolWindowConfigForm() override;

    // The open dialog (tests answer it); empty when cancelled.
    std::function<QString(QWidget* iParent, const QString& iFilter)> PickFile;

    QLabel* Preview() const { return fPreview; }
    const QString& Filename() const { return fFilename; }
    void LoadPicture();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ShowPicture();

    QLabel* fPreview = nullptr;
    QString fFilename;
};
