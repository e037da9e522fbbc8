#pragma once

class QString;
class TPraticaForm;

// The row commands of the document window: 5 "Appendi", 6 "Inserisci" and 7 "Elimina".
void RegistraComandiRighe(TPraticaForm &finestra);

// The commands themselves, for the window's buttons and menus.
void ComandoAppendi(TPraticaForm &finestra, bool lInserisci);
void ComandoElimina(TPraticaForm &finestra);

// The open sub-page of the mortgage and cadastral page (its grid's Tag) or of the expenses page; 0 elsewhere.
int SottoPaginaAttiva(TPraticaForm &finestra, const QString &cPagina);
