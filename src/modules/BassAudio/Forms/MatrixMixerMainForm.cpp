/*
 * Shows the mix points between record and playback devices as a grid of icons and passes the
 * user's changes on to the mixer module. The constructor turns both device lists into "ID=name"
 * entries, and a cell's row and column lead back to those entries for the IDs the module wants.
 * Clicks and loaded files change the module first; Refresh then reads the state of every cell back
 * from it, so the grid holds no mix state of its own. Changes made elsewhere arrive through a
 * message queue and end in the same Refresh. The hover highlight is separate and touches only cell
 * backgrounds.
 */
#include "MatrixMixerMainForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Mixers/MatrixMixerModule.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Column titles drawn upright: rotated by 90 degrees, 6 pixels from the
// column's left edge and 8 above the header's bottom.
class TRotatedHeader : public QHeaderView
{
public:
    explicit TRotatedHeader(QWidget* iParent) : QHeaderView(Qt::Horizontal, iParent) {}

protected:
    void paintSection(QPainter* iPainter, const QRect& iRect, int iSection) const override
    {
        // Column 0 holds the record device names and has an empty title, so it keeps the normal
        // painting.
        if (iSection == 0) {
            QHeaderView::paintSection(iPainter, iRect, iSection);
            return;
        }
        iPainter->save();
        iPainter->fillRect(iRect, palette().window());
        // After the turn the text runs upwards and its glyph tops point left, so the baseline
        // needs the font's ascent on top of the margin. With left 100 and ascent 12 the baseline
        // is at x = 118 and the tops are at 106.
        iPainter->translate(iRect.left() + 6 + fontMetrics().ascent(), iRect.bottom() - 8);
        iPainter->rotate(-90);
        iPainter->drawText(0, 0, model()->headerData(iSection, Qt::Horizontal).toString());
        iPainter->restore();
    }
    QSize sectionSizeFromContents(int iSection) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(iSection);
        // The length of the upright text becomes the header's height. The 16 pixels are the gap of
        // 8 below plus 8 above: a title 90 pixels long needs 106.
        if (iSection > 0)
            size.setHeight(fontMetrics().horizontalAdvance(model()->headerData(iSection, Qt::Horizontal).toString())
                           + 16);
        return size;
    }
};

QString IDOf(const QString& iEntry)
{
    return iEntry.section(QLatin1Char('='), 0, 0);
}

// Takes all that follows the first '=', so "3=Line=In" gives the name "Line=In" and the ID "3".
// The ID itself must not contain '='.
QString NameOf(const QString& iEntry)
{
    return iEntry.section(QLatin1Char('='), 1);
}

template <class TList>
QStringList DeviceEntries(const TList& iList)
{
    QStringList entries;
    for (int k = 0; k < iList.GetCount(); ++k) {
        const TRef<IAudioDevice> device = iList.GetAudioDevice(k);
        // Both values go into one arg call, so a "%2" inside an ID is not taken for a placeholder.
        entries.append(QStringLiteral("%1=%2").arg(device->GetID(), device->GetDisplayName()));
    }
    return entries;
}

} // namespace

TMatrixMixerMainForm::TMatrixMixerMainForm(IInstanceData* iInstance, QWidget* iParent)
    : QWidget(iParent), fInstance(iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    fModule = modules->Find<IMatrixMixerModule>(true);
    const TRef<IBassAudioModule> engine = GetBassAudioModule(iInstance);
    fPlaybackDevices = DeviceEntries(*engine->GetPlaybackDevices());
    fRecordDevices = DeviceEntries(*engine->GetRecordDevices());

    setWindowTitle(tr("Matrix Mixer"));
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    fLoadAction = toolbar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Load"));
    fSaveAction = toolbar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("Save"));
    layout->addWidget(toolbar);

    vstMatrix = new QTableWidget(int(fRecordDevices.size()), int(fPlaybackDevices.size()) + 1, this);
    vstMatrix->setObjectName(QStringLiteral("vstMatrix"));
    // Set before the resize modes below, because these belong to the header object and would be
    // lost with a later exchange.
    vstMatrix->setHorizontalHeader(new TRotatedHeader(vstMatrix));
    vstMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstMatrix->setSelectionMode(QAbstractItemView::SingleSelection);
    vstMatrix->verticalHeader()->hide();
    // Without tracking, cellEntered comes only while a mouse button is held down.
    vstMatrix->setMouseTracking(true);
    vstMatrix->viewport()->installEventFilter(this);
    vstMatrix->horizontalHeader()->setMinimumSectionSize(16);
    QStringList titles{QString()};
    for (const QString& entry : std::as_const(fPlaybackDevices))
        titles.append(NameOf(entry));
    vstMatrix->setHorizontalHeaderLabels(titles);
    for (int column = 1; column < vstMatrix->columnCount(); ++column) {
        vstMatrix->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        vstMatrix->setColumnWidth(column, 28);
    }
    // Every cell gets an item, even an empty one: Refresh and PaintHighlight use item() without a
    // null check.
    for (int row = 0; row < vstMatrix->rowCount(); ++row) {
        vstMatrix->setItem(row, 0, new QTableWidgetItem(NameOf(fRecordDevices[row])));
        for (int column = 1; column < vstMatrix->columnCount(); ++column)
            vstMatrix->setItem(row, column, new QTableWidgetItem());
    }
    vstMatrix->resizeColumnToContents(0);
    layout->addWidget(vstMatrix, 1);

    QObject::connect(vstMatrix, &QTableWidget::cellClicked, this,
                     [this](int iRow, int iColumn) { MatrixCellClicked(iRow, iColumn); });
    QObject::connect(vstMatrix, &QTableWidget::cellEntered, this,
                     [this](int iRow, int iColumn) { HoverCell(iRow, iColumn); });
    QObject::connect(fLoadAction, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Load"), QString(),
                                                          tr("Text files (*.txt);;Any file (*)"));
        if (!file.isEmpty())
            LoadFile(file);
    });
    QObject::connect(fSaveAction, &QAction::triggered, this, [this] {
        // A dialog object is used here because it can add a default suffix: "mix" is saved as
        // "mix.txt".
        QFileDialog dialog(this, tr("Save"), QString(), tr("Text files (*.txt);;Any file (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveFile(dialog.selectedFiles().first());
    });

    // Every change of the module repaints, on the GUI thread.
    fQueue = fInstance->GetMessageDispatcher()->CreateQueue(
        [this](const TMessageRec&) { QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection); },
        false);
    // Registered once the grid is filled, since a message leads to Refresh, which needs the cells.
    // The repaint is queued with this window as its context, so Qt drops a call still pending when
    // the window is destroyed.
    fModule->AddObserver(fQueue);
    Refresh();
}

TMatrixMixerMainForm::~TMatrixMixerMainForm()
{
    // The module lets go of the queue before it is deleted, so it is not left with the number of a
    // deleted queue.
    fModule->RemoveObserver(fQueue);
    fInstance->GetMessageDispatcher()->DeleteQueue(fQueue);
}

void TMatrixMixerMainForm::Report(const QString& iMessage) const
{
    if (fOnError)
        fOnError(iMessage);
    else
        QMessageBox::critical(const_cast<TMatrixMixerMainForm*>(this), windowTitle(), iMessage);
}

void TMatrixMixerMainForm::MatrixCellClicked(int iRow, int iColumn)
{
    // Playback columns start at 1. With 3 playback devices the columns 1 to 3 are accepted, and
    // column 3 stands for entry 2.
    if (iRow < 0 || iRow >= fRecordDevices.size() || iColumn < 1 || iColumn > fPlaybackDevices.size())
        return;
    // A click moves the grid's current cell first, so the rows normally agree. A direct caller has
    // to make the row current beforehand, or nothing happens.
    if (vstMatrix->currentRow() != iRow)
        return;
    try {
        fModule->ToggleMixPoint(IDOf(fRecordDevices[iRow]), IDOf(fPlaybackDevices[iColumn - 1]));
    } catch (const Exception& e) {
        Report(e.Message());
    }
    // Also runs after an error, so the icon shows what the module really holds.
    Refresh();
}

void TMatrixMixerMainForm::Refresh()
{
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int row = 0; row < vstMatrix->rowCount(); ++row) {
        for (int column = 1; column < vstMatrix->columnCount(); ++column) {
            const bool set = fModule->HasMixPoint(IDOf(fRecordDevices[row]), IDOf(fPlaybackDevices[column - 1]));
            vstMatrix->item(row, column)->setIcon(set ? on : QIcon());
        }
    }
}

void TMatrixMixerMainForm::HoverCell(int iRow, int iColumn)
{
    // Repaints only when the hovered cell changes.
    if (iRow == fCurrentRow && iColumn == fCurrentColumn)
        return;
    fCurrentRow = iRow;
    fCurrentColumn = iColumn;
    PaintHighlight();
}

void TMatrixMixerMainForm::PaintHighlight()
{
    const QBrush highlight = palette().brush(QPalette::Inactive, QPalette::Highlight);
    for (int row = 0; row < vstMatrix->rowCount(); ++row) {
        for (int column = 0; column < vstMatrix->columnCount(); ++column) {
            // The name column never lights up as a column: over a name only its row is lit. At
            // (-1, -1) neither test holds, which clears the whole grid.
            const bool lit = row == fCurrentRow || (fCurrentColumn > 0 && column == fCurrentColumn);
            vstMatrix->item(row, column)->setBackground(lit ? highlight : QBrush());
        }
    }
}

bool TMatrixMixerMainForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    // The mouse leaves the viewport, not the table around it, so the event is caught there. It is
    // still passed on below.
    if (iObject == vstMatrix->viewport() && iEvent->type() == QEvent::Leave)
        HoverCell(-1, -1);
    return QWidget::eventFilter(iObject, iEvent);
}

void TMatrixMixerMainForm::LoadFile(const QString& iFilename)
{
    try {
        const TRef<IStrings> points = fInstance->GetFactory()->CreateStrings();
        points->LoadFromFile(iFilename);
        // Reached only when the file was read; a read error leaves the module's points as they
        // were.
        fModule->SetAllMixPoints(points.Get());
    } catch (const Exception& e) {
        Report(e.Message());
    }
    Refresh();
}

void TMatrixMixerMainForm::SaveFile(const QString& iFilename)
{
    try {
        fModule->GetAllMixPoints()->SaveToFile(iFilename);
    } catch (const Exception& e) {
        Report(e.Message());
    }
}
