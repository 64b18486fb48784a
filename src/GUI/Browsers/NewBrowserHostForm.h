#pragma once

// TNewBrowserHostForm: the browser host as a navigation pane
// (TMyNavigationPane): a header bar with the active pane's caption (its
// context menu holds "Rename"), the active pane, and below a button per
// pane (24 pixels high, icon and caption). With the option ResizablePanes
// a splitter and a panel of small icon buttons let the user shrink the
// stack of buttons. The pane paints itself white while no page is active.
//
// Skin: the light or dark palette first, then every "To" colour as its
// "From" colour, then the section "Browser" (TNavPaneColors).
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserHostForm.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;

// The colours of the navigation pane by key ("ButtonColorFrom",
// "HeaderFontColor", ...).
using TNavPaneColors = QHash<QString, QColor>;
// Every colour key the skin section "Browser" may set, in reading order.
QStringList NavPaneColorKeys();

// A page of the navigation pane: holds one browser pane.
class TMyNavPanelPage : public QWidget
{
public:
    TMyNavPanelPage(QWidget* iParent, TBaseBrowserForm* iForm);
    TBaseBrowserForm* Form() const { return fForm; }

private:
    TBaseBrowserForm* fForm;
};

class TMyNavigationPane : public QWidget
{
public:
    TMyNavigationPane(QWidget* iParent, bool iResizable);

    int PageCount() const;
    int ActivePageIndex() const;
    void SetActivePageIndex(int iIndex);
    TMyNavPanelPage* AddPage(TBaseBrowserForm* iForm);
    void RemovePage(int iIndex);
    void UpdatePage(int iIndex);
    QLabel* Header() const { return fHeader; }
    QToolButton* PageButton(int iIndex) const;
    QToolButton* IconButton(int iIndex) const;
    void ApplyColors(const TNavPaneColors& iColors);

protected:
    void paintEvent(QPaintEvent* iEvent) override;

private:
    void UpdateHeader();

    QLabel* fHeader = nullptr;
    QStackedWidget* fPages = nullptr;
    QSplitter* fSplitter = nullptr;
    QWidget* fButtonPanel = nullptr;
    QWidget* fIconPanel = nullptr;
    QList<QToolButton*> fButtons;
    QList<QToolButton*> fIconButtons;
    QButtonGroup* fButtonGroup = nullptr;
};

class TNewBrowserHostForm : public TBaseBrowserHostForm
{
    KV_CLASS(TNewBrowserHostForm, TBaseBrowserHostForm)

public:
    TNewBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNewBrowserHostForm() override;

    TMyNavigationPane* Pane() const { return fPane; }
    const TNavPaneColors& Colors() const { return fColors; }

    void UpdateCaption(int iIndex) override;
    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    void AddBrowser(TBaseBrowserForm* iForm) override;
    void DeleteBrowser(int iIndex) override;

protected:
    void LoadSkin() override;

private:
    TMyNavigationPane* fPane = nullptr;
    TNavPaneColors fColors;
};
