/*
 * Shows one sheet of a workbook as an editable grid, with a formula bar above and sheet tabs
 * below. The table model keeps no cells of its own: it reads the editor's workbook and current
 * sheet on each request, so it must be told when either changes. Text typed in the grid or in the
 * formula bar ends in enterText, which stores it, recalculates and refreshes the view. A change of
 * sheet starts at the tab bar, whose signal updates m_sheet and redraws.
 */
#include "workbookeditor.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// The cells of one sheet for the view: the used area and some room around it to type into.
class SheetModel : public QAbstractTableModel {
public:
    SheetModel(WorkbookEditor &editor)
        : QAbstractTableModel(&editor)
        , m_editor(editor)
    {
    }

    // Sizes the grid from the used area plus spare room, with a floor of 100 rows by 26 columns:
    // 10 used rows give 100, 95 give 115. The reset also drops the view's current cell, so a
    // caller that wants to keep it must restore it.
    void reset()
    {
        beginResetModel();
        const Workbook &w = m_editor.workbook();
        const int sheet = m_editor.currentSheet();
        const bool valid = sheet >= 0 && sheet < w.sheetCount();
        m_rows = std::max(valid ? w.rowCount(sheet) + 20 : 0, 100);
        m_columns = std::max(valid ? w.columnCount(sheet) + 5 : 0, 26);
        endResetModel();
    }

    void valuesChanged()
    {
        // With a zero extent the corner indexes would be invalid.
        if (m_rows > 0 && m_columns > 0)
            emit QAbstractTableModel::dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    }

    // Cells of a table have no children, so a valid parent reports none.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    // Positions the workbook never created are editable too; that is how text gets into the spare
    // rows and columns.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return QAbstractTableModel::flags(index);
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(columnName(section)) : QVariant(section + 1);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const Workbook &w = m_editor.workbook();
        const int sheet = m_editor.currentSheet();
        if (sheet < 0 || sheet >= w.sheetCount())
            return {};
        // Looks the cell up without creating it; a cell created just by painting would enlarge the
        // used extent.
        const SpreadsheetCell *c = w.findCell(sheet, index.row(), index.column());
        if (!c)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return w.displayText(sheet, index.row(), index.column());
        case Qt::EditRole:
            return w.inputText(sheet, index.row(), index.column());
        case Qt::FontRole: {
            QFont font;
            if (!c->format.fontName.isEmpty())
                font.setFamily(c->format.fontName);
            // Qt accepts only point sizes above zero.
            font.setPointSizeF(c->format.fontSize > 0 ? c->format.fontSize : 11);
            font.setBold(c->format.bold);
            font.setItalic(c->format.italic);
            font.setUnderline(c->format.underline);
            font.setStrikeOut(c->format.strikeOut);
            return font;
        }
        case Qt::ForegroundRole:
            return c->format.fontColour.isValid() ? QVariant(c->format.fontColour) : QVariant();
        case Qt::BackgroundRole:
            return c->format.background.isValid() ? QVariant(c->format.background) : QVariant();
        case Qt::TextAlignmentRole: {
            Qt::Alignment vertical = c->format.verticalCenter ? Qt::AlignVCenter : Qt::AlignBottom;
            switch (c->format.horizontal) {
            case HorizontalAlignment::Left:
                return QVariant::fromValue(Qt::AlignLeft | vertical);
            case HorizontalAlignment::Center:
                return QVariant::fromValue(Qt::AlignHCenter | vertical);
            case HorizontalAlignment::Right:
                return QVariant::fromValue(Qt::AlignRight | vertical);
            // General alignment lands here, as do Fill, Justify and Distributed: numbers go right,
            // anything else left. The computed value decides, so a formula that yields a number is
            // right-aligned.
            default: {
                const bool number = w.value(sheet, index.row(), index.column()).kind == CellValue::Kind::Number;
                return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | vertical);
            }
            }
        }
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // No change signal is sent from here because enterText refreshes the whole grid, and may
        // even reset this model before returning.
        m_editor.enterText(index.row(), index.column(), value.toString());
        return true;
    }

private:
    WorkbookEditor &m_editor;
    // The extent last announced to the view; it changes only inside reset(), between the begin and
    // end calls.
    int m_rows = 0;
    int m_columns = 0;
};

WorkbookEditor::WorkbookEditor(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
    , m_cellName(new QLabel(this))
    , m_formula(new QLineEdit(this))
    , m_view(new QTableView(this))
    , m_model(new SheetModel(*this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_cellName->setMinimumWidth(60);
    m_cellName->setObjectName(QStringLiteral("nomeCella"));
    m_formula->setObjectName(QStringLiteral("barraFormula"));
    m_formula->setPlaceholderText(QStringLiteral("Valore o formula della cella (es. =SOMMA(B2:B5))"));
    bar->addWidget(m_cellName);
    bar->addWidget(m_formula, 1);
    layout->addLayout(bar);
    m_view->setModel(m_model);
    m_view->setShowGrid(true);
    m_view->setMinimumHeight(260);
    m_view->horizontalHeader()->setDefaultSectionSize(64);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(m_view, 1);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tabs->setMinimumHeight(m_tabs->fontMetrics().height() + 12);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 when it has no current tab, and the sheet already shown needs no
        // redraw.
        if (index >= 0 && index != m_sheet) {
            m_sheet = index;
            showSheet();
        }
    });
    // Has to follow setModel, which gives the view a new selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentCell(); });
    connect(m_formula, &QLineEdit::returnPressed, this, [this] { commitFormulaBar(); });
    m_workbook.addSheet(QStringLiteral("Foglio1"));
    showSheet();
}

WorkbookEditor::~WorkbookEditor() = default;

void WorkbookEditor::setWorkbook(Workbook workbook)
{
    m_workbook = std::move(workbook);
    if (m_workbook.sheetCount() == 0)
        m_workbook.addSheet(QStringLiteral("Foglio1"));
    m_sheet = 0;
    m_modified = false;
    // Removing and adding tabs moves the current tab; unblocked, those signals would change
    // m_sheet and redraw halfway through the rebuild.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int i = 0; i < m_workbook.sheetCount(); ++i)
        m_tabs->addTab(m_workbook.sheetName(i));
    m_tabs->setCurrentIndex(0);
    showSheet();
}

void WorkbookEditor::loadFile(const QString &path)
{
    // A failed load throws before setWorkbook is entered, leaving the present workbook and its
    // modified state as they were.
    setWorkbook(Workbook::loadXlsx(path));
}

void WorkbookEditor::setCurrentSheet(int sheet)
{
    if (sheet >= 0 && sheet < m_workbook.sheetCount())
        m_tabs->setCurrentIndex(sheet);
}

void WorkbookEditor::setTabsVisible(bool visible)
{
    m_tabs->setVisible(visible);
}

int WorkbookEditor::currentRow() const
{
    // Without a current cell the index gives -1, which is read as the first row.
    return std::max(0, m_view->currentIndex().row());
}

int WorkbookEditor::currentColumn() const
{
    return std::max(0, m_view->currentIndex().column());
}

void WorkbookEditor::setCurrentCell(int row, int column)
{
    m_view->setCurrentIndex(m_model->index(row, column));
}

void WorkbookEditor::enterText(int row, int column, const QString &text)
{
    // Kept in a local so that the whole entry refers to one sheet, even if a slot switches sheets.
    const int sheet = m_sheet;
    m_typed = text;
    m_workbook.setInput(sheet, row, column, text);
    m_modified = true;
    // Sent before recalculation: slots still see old formula results, but cells they change are
    // included in the computation below. dataChanged follows once results and view are up to date.
    emit editValueChanged(sheet, row, column);
    m_workbook.recalculate();
    refresh();
    emit dataChanged();
}

void WorkbookEditor::refresh()
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    // Keeps the spare room as the sheet grows. With 100 rows, an entry in row index 80 makes 81
    // used rows, and 101 exceeds 100, so the grid is rebuilt and the current cell put back.
    if (m_workbook.rowCount(m_sheet) + 20 > rows || m_workbook.columnCount(m_sheet) + 5 > columns) {
        const int row = currentRow();
        const int column = currentColumn();
        showSheet();
        setCurrentCell(row, column);
        return;
    }
    m_model->valuesChanged();
    showCurrentCell();
}

void WorkbookEditor::showSheet()
{
    // Comes first, since the loops below run over the new extent.
    m_model->reset();
    m_view->clearSpans();
    if (m_sheet < 0 || m_sheet >= m_workbook.sheetCount())
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const double pixels = m_workbook.columnWidth(m_sheet, c);
        // Defaults are written out as well, because the header may still hold sizes from the sheet
        // shown before.
        m_view->setColumnWidth(c, pixels > 0 ? int(pixels) : 64);
    }
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const double points = m_workbook.rowHeight(m_sheet, r);
        // Points to pixels at 96 per inch, fraction dropped: 15 points give 20 pixels.
        m_view->setRowHeight(r, points > 0 ? int(points * 96 / 72) : 20);
    }
    for (const CellRange &m : m_workbook.mergedRanges(m_sheet))
        m_view->setSpan(m.firstRow, m.firstColumn, m.lastRow - m.firstRow + 1, m.lastColumn - m.firstColumn + 1);
    // A model reset clears the current cell without a currentChanged signal, so the bar is updated
    // explicitly.
    showCurrentCell();
}

void WorkbookEditor::showCurrentCell()
{
    const int row = currentRow();
    const int column = currentColumn();
    m_cellName->setText(columnName(column) + QString::number(row + 1));
    // Replaces whatever the bar holds, so text not yet confirmed with Enter is lost when another
    // cell becomes current.
    m_formula->setText(m_workbook.sheetCount() > m_sheet ? m_workbook.inputText(m_sheet, row, column) : QString());
}

void WorkbookEditor::commitFormulaBar()
{
    enterText(currentRow(), currentColumn(), m_formula->text());
    m_view->setFocus();
}
