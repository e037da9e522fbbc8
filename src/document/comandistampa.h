#pragma once

class QAbstractItemView;
class QString;
class TPraticaForm;

// The document window's print, compose and export commands.
void RegistraComandiStampa(TPraticaForm &finestra);

// A view's rows (a tree's with all its children) with its shown columns and texts written as a workbook, a
// header row first. The file's path.
QString EsportaVistaInFoglio(const QAbstractItemView &vista, const QString &cFile);
// 30 "Esporta in XLS ...": the summary page's tree or the surfaces page's grid into a workbook of the temporary
// folder, opened; nothing on other pages.
void EsportaPaginaInFoglio(TPraticaForm &finestra);
