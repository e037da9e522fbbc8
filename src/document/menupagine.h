#pragma once

class QMenu;
class QPushButton;
class TPraticaForm;

// The context menu of the pages' grids and attachment lists, built each time from the window's state, and the
// survey imports of an open document (commands 13 and 38).
void InstallaMenuPagine(TPraticaForm &finestra);
// The items of the context menu for the window's state now, each bound to what it runs.
void CostruisciMenuOperazioni(TPraticaForm &finestra, QMenu &menu);
// The same menu as the drop-down of a group's button (the appraiser's and the general data's archives).
void MenuOperazioniPulsante(TPraticaForm &finestra, QPushButton &pulsante);
void RegistraComandiImportazione(TPraticaForm &finestra);
