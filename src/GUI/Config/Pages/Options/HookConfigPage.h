#pragma once

// THookConfigPageForm: the page "Miscellaneous\Hooks": the default start,
// duration and fades of hooks (section "Options" of the main category) and
// the file repository of hook openers, sweepers and closers (section
// "Repository"). Text that is no number saves the key's default.

#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/BaseConfigForm.h"

#include <QList>

class QLineEdit;
class TPathEdit;

class THookConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(THookConfigPageForm, TBaseConfigPageForm)

public:
    enum THookValue
    {
        hvStart,
        hvDuration,
        hvFadeIn,
        hvFadeOut,
        hvCount
    };

    THookConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    QLineEdit* ValueEdit(THookValue iValue) const { return fValues[iValue]; }
    // One row per repository item in TRepositoryItem order.
    TPathEdit* RepositoryEdit(TRepositoryItem iItem) const { return fRepository.value(int(iItem)); }

private:
    QLineEdit* fValues[hvCount] = {};
    QList<TPathEdit*> fRepository;
};
