#pragma once

// TCartwallTabBar: the cartwall window's page tabs. Qt's tab bar always has
// a current tab while it has tabs (it ignores -1), but the cartwall may have
// pages and none of them active: then no tab is drawn as selected, and a
// click on any tab, the current one included, is a choice of that page.
//
// The bar paints its tabs itself in the skin's colours: per state (active,
// hot = under the mouse, inactive) a tab colour, a text colour, a border
// (the line just inside the tab's edge) and an outline (the tab's outer
// edge); a bottom border runs along the strip below every tab but the
// active one, over the strip's background. Close buttons and icons stay
// the style's.
//
// GUI thread only.

#include <QColor>
#include <QTabBar>

struct TCartwallTabColors
{
    QColor TabActive;
    QColor TabHot;
    QColor TabInActive;
    QColor TxtActive;
    QColor TxtHot;
    QColor TxtInActive;
    QColor BrdActive;
    QColor BrdHot;
    QColor BrdInActive;
    QColor BrdBottom;
    QColor Background;
    QColor OutActive;
    QColor OutHot;
    QColor OutInActive;
};

class TCartwallTabBar : public QTabBar
{
public:
    explicit TCartwallTabBar(QWidget* iParent);

    // The selected tab; -1 for none.
    int SelectedIndex() const { return fNoSelection ? -1 : currentIndex(); }
    // -1 (or an index past the tabs) shows no tab selected.
    void SetSelectedIndex(int iIndex);
    // Whether tab iIndex is drawn as the selected one.
    bool IsTabShownSelected(int iIndex) const;

    void SetColors(const TCartwallTabColors& iColors);
    const TCartwallTabColors& Colors() const { return fColors; }
    // A fixed height of the tabs and the bar; 0 leaves it to the style.
    void SetTabHeight(int iHeight);
    // The tab under the mouse; -1 for none.
    int HotIndex() const { return fHotIndex; }

protected:
    bool event(QEvent* iEvent) override;
    void initStyleOption(QStyleOptionTab* ioOption, int iTabIndex) const override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void paintEvent(QPaintEvent* iEvent) override;
    void tabLayoutChange() override;
    QSize tabSizeHint(int iIndex) const override;

private:
    void SetHotIndex(int iIndex);

    bool fNoSelection = false;
    int fHotIndex = -1;
    int fTabHeight = 0;
    TCartwallTabColors fColors;
};
