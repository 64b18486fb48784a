#pragma once

// TBaseToolWindowForm: the window of a screen object. One client panel
// (MainPanel) holds the object's controls; the form's own colour shows
// around it as the border (BorderWidth on every side, BorderColor).
//
// Commands: the window observes the instance's remote controller; a
// command that starts with the remote ID and one blank (case-sensitive)
// reaches DoExecuteCommand with the rest, trimmed ("CLOCK1 RESET" gives a
// screen object with remote ID CLOCK1 "RESET"; "CLOCK10 RESET" does not).
//
// Closing the window hides it. A top-level window (a separate screen
// object) keeps its position in category "position" under its alternative
// ID, which the window that places it sets (SetAlternativeID).
//
// GUI thread only.

#include "Foundation/ColorTools.h"
#include "GUI/Windows/BaseConfigObjectForm.h"

#include <QString>

#include <functional>

class QCloseEvent;
class QWidget;
class IPlaylist;

// The Control Panel request of a screen object: the sender and the page.
using TRunControlPanelEvent = std::function<void(QWidget* iSender, const QString& iPage)>;

class TBaseToolWindowForm : public TBaseConfigObjectForm
{
    KV_CLASS(TBaseToolWindowForm, TBaseConfigObjectForm)

public:
    TBaseToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseToolWindowForm() override;

    // Placement, border, auto-hide flag, remote ID and custom caption from
    // the configuration object.
    void ApplyConfig() override;

    QWidget* MainPanel() const { return fMainPanel; }
    // Null when the object is no screen object configuration.
    IToolWindow* ToolWindowObject() const { return fToolWindowObject.Get(); }
    bool GetActive() const { return fActive; }
    void SetActive(bool iValue) { fActive = iValue; }
    bool GetAutoHide() const { return fAutoHide; }
    TToolWindowPlacement GetPlacement() const { return fPlacement; }
    const QString& GetRemoteID() const { return fRemoteID; }
    qint32 GetBorderWidth() const { return fBorderWidth; }
    const QString& GetAlternativeID() const { return fAlternativeID; }
    void SetAlternativeID(const QString& iValue) { fAlternativeID = iValue; }
    void SetOnRunControlPanel(TRunControlPanelEvent iValue) { fOnRunControlPanel = std::move(iValue); }

    // The custom caption, else GetDefaultCaption.
    QString GetCaption() const;
    // The form class's description.
    virtual QString GetDefaultCaption() const;
    // The window's current height; descendants compute their own.
    virtual int GetPreferredHeight() const;
    // Margins of MainPanel on all four sides.
    virtual void SetBorderWidth(qint32 iValue);
    // The selection of a playlist's view changed; nothing in the base.
    virtual void PlaylistItemsSelected(IPlaylist* iParent, IPlaylist* iSelection);

    // Fires the Control Panel request when one is set.
    void RunControlPanel(const QString& iPage);
    // What a MSG_EXECUTE with iCommand does: DoExecuteCommand of the rest
    // when the command is addressed to this window's remote ID.
    void ExecuteCommand(const QString& iCommand);

protected:
    // Nothing in the base.
    virtual void DoExecuteCommand(const QString& iCommand);
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Then, for a top-level window with an alternative ID, the position
    // stored under that ID (not maximised by default).
    void RestorePosition() override;
    void closeEvent(QCloseEvent* iEvent) override;

private:
    QWidget* fMainPanel = nullptr;
    TRef<IToolWindow> fToolWindowObject;
    bool fActive = false;
    bool fAutoHide = false;
    TToolWindowPlacement fPlacement = twcBrowserTop;
    QString fRemoteID;
    QString fCustomCaption;
    qint32 fBorderWidth = 0;
    TRunControlPanelEvent fOnRunControlPanel;
    QString fAlternativeID;
};
