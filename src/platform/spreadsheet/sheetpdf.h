#pragma once

#include "workbook.h"

class Report;

// Draws the used area of a sheet from the report's current position: each cell's text in its number format,
// font, alignment and fill, its borders, merged cells as one; no grid lines. The table is centred between the
// margins, drawn smaller when wider than them, and goes on to new pages by rows.
void printSheet(const Workbook &workbook, int sheet, Report &report);
// Every sheet that holds cells on A4 pages with 15 mm margins, each sheet from a new page, written as a PDF
// file; returns the number of pages. Throws SpreadsheetError.
int saveWorkbookPdf(const Workbook &workbook, const QString &pdfPath);
