#pragma once

// TLayoutControls: the freely placed controls of the free-layout main
// window, each under its layout name ("Toolbar", "Browser", "Playlist0",
// "Player0_1", "Cartwall", "ProgressBar", a screen object's alternative ID).
//
// RegisterControl applies the layout file to one control: a control of the
// host that its section marks Detached moves into a detached container
// window (which is then the positioned control); it starts at left = top =
// 20 x the number of controls registered before it, 200 x 100, with that
// number as its stacking number; then each fallback section that exists and
// finally its own section override what they name. The layout is applied
// once; afterwards only commands, presets and the designer move controls.
//
// Names are case-sensitive ("playlist0" is not "Playlist0"), although the
// INI sections they are read from are not.
//
// GUI thread only.

#include "GUI/Layout/LayoutFile.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class IInstanceData;
class QWidget;
class TLayoutDesignerForm;

// The host's background picture: a widget filling the host, lowest of its
// children. iFileName (relative names resolve in iFolder) is read with the
// picture caps of the GUI tools, checked before decoding; raises
// EInOutError when it cannot be read and EMessage when it is no picture or
// too large. The host owns the widget.
QWidget* CreateLayoutBackground(QWidget* iHost, const QString& iFileName, const QString& iFolder);

class TLayoutControls
{
public:
    // iHost is the main window whose client area the controls share.
    TLayoutControls(QWidget* iHost, IInstanceData* iInstance);
    ~TLayoutControls();
    TLayoutControls(const TLayoutControls&) = delete;
    TLayoutControls& operator=(const TLayoutControls&) = delete;

    // The designer that registered controls are handed to (iToDesigner);
    // null without one.
    void SetDesigner(TLayoutDesignerForm* iDesigner) { fDesigner = iDesigner; }
    TLayoutDesignerForm* Designer() const { return fDesigner; }
    // The background picture of the host, kept below every control.
    void SetBackground(QWidget* iBackground) { fBackground = iBackground; }

    // The positioned control: iControl, or its detached container. A valid
    // iStart replaces the cascade as where the control starts before the
    // layout file's sections.
    QWidget* RegisterControl(const QString& iName, const QStringList& iFallbacks, bool iToDesigner, QWidget* iControl,
                             const QRect& iStart = QRect());

    int Count() const { return fNames.size(); }
    // In registration order.
    const QStringList& Names() const { return fNames; }
    // Null for a name not registered.
    QWidget* Find(const QString& iName) const;
    // The stacking numbers as registered.
    const QList<TZOrderEntry>& ZOrders() const { return fZOrders; }

    // Brings the controls to the front in ascending order of their numbers.
    void ApplyStackingOrder();
    // With the designer, the designer loads it. Else "layout-" + iName +
    // ".ini" of the configuration folder: every control's Left, Top, Width,
    // Height and ZOrder (default: its registration index), then the
    // stacking order. A missing file or a name that may not be a file name
    // changes nothing; an unreadable file raises.
    void LoadPreset(const QString& iName);
    // True when iText was a LAYOUT command (known name or not). A preset
    // that cannot be read is written to the log, not raised.
    bool ExecuteCommand(const QString& iText);

private:
    QWidget* const fHost;
    IInstanceData* const fInstance;
    TLayoutDesignerForm* fDesigner = nullptr;
    QPointer<QWidget> fBackground;
    QStringList fNames;
    QHash<QString, QPointer<QWidget>> fControls;
    QList<TZOrderEntry> fZOrders;
    // Detached containers made here.
    QList<QPointer<QWidget>> fContainers;
};
