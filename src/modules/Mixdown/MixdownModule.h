#pragma once

// The mixdown module: its script functions in every script and the
// interactive mixdown of a playlist (a question about unsuitable items,
// then the mixdown dialog).

#include "modules/Mixdown/MixdownInterfaces.h"

#include <QStringList>

class TMixdownModule : public TModule, public virtual IMixdownModule
{
    KV_CLASS(TMixdownModule, TModule)

public:
    explicit TMixdownModule(IInstanceData* iInstance);

    void MixdownPlaylistInteractive(IPlaylist* iPlaylist) override;

    // The question asked about the items that cannot be mixed down.
    static QString IgnoreQuestion(const QStringList& iSummaries);

protected:
    ~TMixdownModule() override;

    // The modal parts, replaceable for tests.
    virtual bool Confirm(const QString& iQuestion);
    virtual void ShowMessage(const QString& iText);
    virtual void RunDialog(IPlaylist* iPlaylist);

private:
    void RunInteractive(IPlaylist* iPlaylist);
};
