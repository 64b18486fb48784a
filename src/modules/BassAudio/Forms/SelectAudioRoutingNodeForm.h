#pragma once

// TSelectAudioRoutingNodeForm ("Select Audio Routing Node"): picks a node of
// a routing in a read-only routing tree. "Select" is enabled only while a
// routing node has the focus; a double click on the focused node selects it.

#include "GUI/BaseConfigForm.h"

#include <QPushButton>
#include <QString>

class IAudioRouting;
class TAudioRoutingTreeView;

class TSelectAudioRoutingNodeForm : public TBaseInstanceForm
{
    KV_CLASS(TSelectAudioRoutingNodeForm, TBaseInstanceForm)

public:
    TSelectAudioRoutingNodeForm(QWidget* iOwner, const QString& iSelectedNodeID, IAudioRouting* iRouting,
                                IInterface* iContext, IInstanceData* iInstance);
    ~TSelectAudioRoutingNodeForm() override;

    // The focused routing node's ID; empty when none has the focus.
    QString GetSelectedNodeID() const;
    TAudioRoutingTreeView* Tree() const { return fTree; }
    QPushButton* SelectButton() const { return fSelectButton; }

private:
    void UpdateButtons();

    TAudioRoutingTreeView* fTree = nullptr;
    QPushButton* fSelectButton = nullptr;
};
