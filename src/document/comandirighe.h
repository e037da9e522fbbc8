#pragma once

class QString;
class ImmagineCampo;
class TPraticaForm;

// The row commands of the document window: 4 "Duplica", 5 "Appendi", 6 "Inserisci", 7 "Elimina", 8 "Sposta in
// Alto" and 9 "Sposta in Basso".
void RegistraComandiRighe(TPraticaForm &finestra);

// The commands themselves, for the window's buttons and menus.
void ComandoAppendi(TPraticaForm &finestra, bool lInserisci);
void ComandoElimina(TPraticaForm &finestra);
// What the two commands do on a focused picture of a field: load a picture file into it; delete it after the
// page's question.
void CaricaImmagineCampo(ImmagineCampo &immagine);
void EliminaImmagineCampo(ImmagineCampo &immagine);
void ComandoDuplica(TPraticaForm &finestra);
void ComandoSposta(TPraticaForm &finestra, bool lSu);
// 36 "Appendi da archivio ..." and 37 "Appendi da schema ...".
void ComandoAppendiArchivio(TPraticaForm &finestra);
void ComandoAppendiDaSchema(TPraticaForm &finestra);

// The property of the focused tree node (its column 1), else the current property; 0 without one.
int ImmobileFocalizzato(TPraticaForm &finestra);

// The open sub-page of the mortgage and cadastral page (its grid's Tag) or of the expenses page; 0 elsewhere.
int SottoPaginaAttiva(TPraticaForm &finestra, const QString &cPagina);
