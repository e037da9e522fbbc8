#pragma once

class TPraticaForm;

// The row commands of the document window: 5 "Appendi", 6 "Inserisci" and 7 "Elimina".
void RegistraComandiRighe(TPraticaForm &finestra);

// The commands themselves, for the window's buttons and menus.
void ComandoAppendi(TPraticaForm &finestra, bool lInserisci);
void ComandoElimina(TPraticaForm &finestra);
