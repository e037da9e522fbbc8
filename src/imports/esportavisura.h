#pragma once

#include <QString>

class ClientDataSet;
class Workbook;

// The rows of a survey's work table (IMMOBILIVISURA), ticked or not, as a workbook of two sheets, "Catasto
// Fabbricati" and "Catasto Terreni": a block per municipality with its title and header, the rows in order of
// PROG, every cell a text in Arial 8 with thin borders. The table's index and range are left on CATASTO.
void CompilaFoglioVisura(ClientDataSet &immobiliVisura, Workbook &workbook);
// The workbook written as "Visure.XLSX" in the temporary folder under a free name and opened; its path, empty
// when the user cancelled the name. Throws ValtorError when it cannot be written.
QString EsportaVisuraXLS(ClientDataSet &immobiliVisura, const QString &cTempPath);
