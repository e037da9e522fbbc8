#pragma once

#include "workbook.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTabBar;
class QTableView;
class SheetModel;

// A workbook shown and edited: the sheet tabs, a formula bar with the cell's name, and the cells in their
// formats. Each edit is stored, editValueChanged runs (a handler may still change the cell), the formulas are
// recomputed and dataChanged follows. Loading a workbook emits neither.
class WorkbookEditor : public QWidget {
    Q_OBJECT
public:
    explicit WorkbookEditor(QWidget *parent = nullptr);
    ~WorkbookEditor() override;

    Workbook &workbook() { return m_workbook; }
    const Workbook &workbook() const { return m_workbook; }
    void setWorkbook(Workbook workbook);
    // Reads an XLSX file; throws SpreadsheetError and keeps the workbook shown.
    void loadFile(const QString &path);

    int currentSheet() const { return m_sheet; }
    void setCurrentSheet(int sheet);
    void setTabsVisible(bool visible);
    // The focused cell, 0-based.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);

    // What the user types into a cell, as if typed: stored, handlers, recalculation.
    void enterText(int row, int column, const QString &text);
    // Shows the workbook's values again after a change made in it by code.
    void refresh();

    // The text of the last edit, as typed.
    const QString &lastTypedText() const { return m_typed; }

    QTableView *view() const { return m_view; }
    QLineEdit *formulaBar() const { return m_formula; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

signals:
    // A cell was edited: the sheet, row and column, 0-based.
    void editValueChanged(int sheet, int row, int column);
    // The workbook's values changed after an edit.
    void dataChanged();

private:
    void showSheet();
    void showCurrentCell();
    void commitFormulaBar();

    Workbook m_workbook;
    int m_sheet = 0;
    bool m_modified = false;
    QString m_typed;
    QTabBar *m_tabs;
    QLabel *m_cellName;
    QLineEdit *m_formula;
    QTableView *m_view;
    SheetModel *m_model;
};
