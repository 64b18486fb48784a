#pragma once

// The "vt" run mode: "-mode vt <playlist file>" records a voice track
// between the playlist's first two items and saves the playlist with the
// voice item after A as "<file>-vt.kvp" beside it; the given file is never
// changed. The exit code is 1 when a take was saved, 0 otherwise.

#include "Classes/Instance/BaseMainWindow.h"

#include <QStringList>

#include <functional>

class TVTRecorderForm;

// The mode's work, on an instance. iShow runs the recorder (default: exec);
// iMessage shows a message (default: a message box and stderr). True when
// the voice track was saved.
bool RunVoiceTrackMode(IInstanceData* iInstance, const QStringList& iParameters,
                       const std::function<int(TVTRecorderForm&)>& iShow = {},
                       const std::function<void(const QString&, bool iError)>& iMessage = {});

class TVTMainWindow : public TBaseMainWindow
{
    KV_CLASS(TVTMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;
    void Run(const IStrings* iParameters) override;
};
