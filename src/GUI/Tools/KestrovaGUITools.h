#pragma once

// Free routines the windows of every subsystem share: saved window
// positions (configuration category "position") and in-memory placements,
// stored column layouts of tree views, modifier keys on drops, panel
// layouts built from layout XML, Z-order, class menus, enumeration texts,
// drawing helpers, bounded image loading, sign-in and on-air prompts and
// access to the skin manager. GUI thread only.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Interface.h"
#include "GUI/Browsers/BrowserTypes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class IConfiguration;
class IPlaylistItem;
class ISkinManager;
class ISXMLNode;
class QHeaderView;
class QMenu;
class QPainter;
class QWidget;

// ---- window position ----

// Category "position", section iSection: Left, Top, Width, Height of the
// window's normal (restored) geometry and Maximized.
void SaveFormPosition(IInstanceData* iInstance, const QString& iSection, const QWidget& iForm);
// When the section exists, the stored rectangle (each part defaulting to
// the window's) is applied unchanged at the first screen it overlaps by a
// pixel, else the window keeps its place; a stored Maximized (default
// iDefaultMaximized) shows it maximized by a queued call.
void RestoreFormPosition(IInstanceData* iInstance, const QString& iSection, QWidget& ioForm, bool iDefaultMaximized);
// The index of the first screen rectangle that iRect overlaps, -1 for none.
int FindOverlappingScreen(const QRect& iRect, const QList<QRect>& iScreens);

struct TFormPlacement
{
    bool Valid = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = false;
};
TFormPlacement GetFormPlacement(const QWidget& iForm);
void SetFormPlacement(QWidget& ioForm, const TFormPlacement& iPlacement);

// ---- tree columns ----

// iPrefix + "Columns" (captions as comma text), "ColumnWidths" (hidden
// columns as 0), "ColumnOrder" (the logical index shown at each position)
// and, when the header shows a sort indicator, "SortColumn" and
// "SortDirection" ("Ascending", "Descending").
void SaveTreeColumns(IConfiguration& iConfig, const QString& iCategory, const QString& iSection,
                     const QHeaderView& iHeader, const QString& iPrefix);
// False, and nothing changed, without stored widths. Stored captions match
// current columns by caption (first unmatched column of that caption);
// without captions widths and order apply by index.
bool LoadTreeColumns(IConfiguration& iConfig, const QString& iCategory, const QString& iSection,
                     QHeaderView& ioHeader, const QString& iPrefix);

// ---- drops ----

// "Ctrl", "Alt", "Shift" in that order for the held modifiers; empty for none.
QString ShiftStateKey(Qt::KeyboardModifiers iModifiers);
// After items were dropped or pasted into iItems' playlist: "gui",
// "ShiftStateItemTypes", key ShiftStateKey sets a known item type (not
// the unknown one) on every item; with no entry, Shift alone packs the items
// into one container, which replaces them in ioItems.
void ApplyDropShiftState(IInstanceData* iInstance, QList<TRef<IPlaylistItem>>& ioItems,
                         Qt::KeyboardModifiers iModifiers);

// ---- layouts ----

// Lays out a panel from layout nodes: "Container" makes a sub-panel (listed
// in ioCreatedPanels when given) laid out from its children, "Object" places
// the control named by its Name attribute with Left/Top/Width/Height,
// margins (MarginLeft ... or Margin) and Align (Left, Right, Top, Bottom,
// Client/Fill). Unknown names and nodes are skipped. The panel gets a
// TAlignLayout that stacks the groups as the Align rule says.
void BuildPanelLayout(QWidget& ioPanel, const QHash<QString, QWidget*>& iControlsByName,
                      const QList<TRef<ISXMLNode>>& iNodes, QList<QWidget*>* ioCreatedPanels);

struct TZOrderEntry
{
    QWidget* Control = nullptr;
    int ZOrder = 0;
};
// Smallest number first brought to the front, so higher numbers end in
// front; equal numbers keep the entries' order.
void ApplyZOrder(const QList<TZOrderEntry>& iEntries);

struct TClassMenuEntry
{
    QString Category;
    QString Description;
};
// Sub-menus per category (first-seen order, data -1), an action per class
// with data = its index; classes without a category go on iMenu itself.
void FillClassMenu(QMenu& ioMenu, const QList<TClassMenuEntry>& iClasses, const std::function<void(int)>& iOnClick);

// ---- texts ----

// The command word of iCommand; empty for a value out of range.
QString ListCommandToString(TBrowserCommand iCommand);
// Clears the list and adds the selectable time display formats.
void AddTimeFormats(QStringList& ioFormats);
// Appends "ColorA=3C4CE7" ... "ColorG=B6599B".
void SetDefaultCustomColors(QStringList& ioColors);

// ---- drawing and images ----

// sqrt(0.299 R² + 0.587 G² + 0.114 B²).
float GetColorBrightness(TColor iColor);
// Pen width radius / 6 (at least 1); 12 spokes, spoke i at (12 - i) / 12 * 2 pi
// from half the radius to the radius, grey ((phase + i) mod 12) * 12 + 32.
void DrawBusyIndicator(QPainter& iPainter, QPoint iCentre, int iRadius, int iPhase);
int BusyIndicatorPenWidth(int iRadius);
// The text centred by its extent, offsets rounded down; plain text.
void DrawCenteredText(QPainter& iPainter, const QRect& iRect, const QString& iText);

// Pictures from outside are read with caps: at most cMaxImageBytes of
// data and cMaxImagePixels pixels (checked before decoding).
inline constexpr qint64 cMaxImageBytes = 16 * 1024 * 1024;
inline constexpr qint64 cMaxImagePixels = 4096LL * 4096LL;
// False for data that is no picture or exceeds the caps; with iMaxSize > 0
// the picture is scaled to fit a square of that size.
bool LoadImageFromBytes(QImage& oImage, const QByteArray& iBytes, int iMaxSize);
// The item's embedded icon, else its icon file (relative to the instance's
// icon folder), else iFallbackData; grey when asked, fitted centred into
// iSize x iSize. False on any failure.
bool LoadItemIcon(IInstanceData* iInstance, QImage& oImage, const IPlaylistItem& iItem, bool iGray, int iSize,
                  const QByteArray& iFallbackData);
// Saturation taken out, alpha kept.
QImage GrayScaled(const QImage& iImage);

// ---- skin ----

// The skin manager of the instance's core GUI module; null without one.
TRef<ISkinManager> GetInstanceSkinManager(IInstanceData* iInstance);
// Its values of a section; an empty list without a skin manager.
TRef<IConfigValues> GetSkinSectionValues(IInstanceData* iInstance, const QString& iSection);

// ---- small interactive commands ----

// Asks "Enter ON AIR mode?" / "Leave ON AIR mode?" when the instance has
// goOnAirConfirmation; then SetOnAir.
void SetOnAirInteractive(IInstanceData* iInstance, bool iOnAir, QWidget* iParent = nullptr);
// Shows "This is monitor %d." centred on each screen in turn.
void IdentifyMonitors();
// The update check is not built: tells so.
void CheckForUpdatesInteractive(IInstanceData* iInstance, QWidget* iParent = nullptr);
