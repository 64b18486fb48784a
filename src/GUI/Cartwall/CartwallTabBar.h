#pragma once

// TCartwallTabBar: the cartwall window's page tabs. Qt's tab bar always has
// a current tab while it has tabs (it ignores -1), but the cartwall may have
// pages and none of them active: then no tab is drawn as selected, and a
// click on any tab, the current one included, is a choice of that page.
//
// GUI thread only.

#include <QTabBar>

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

protected:
    void initStyleOption(QStyleOptionTab* ioOption, int iTabIndex) const override;
    void mousePressEvent(QMouseEvent* iEvent) override;

private:
    bool fNoSelection = false;
};
