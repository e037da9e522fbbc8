#pragma once

class TPraticaForm;

// The context menu of the pages' grids and attachment lists, built each time from the window's state, and the
// survey imports of an open document (commands 13 and 38).
void InstallaMenuPagine(TPraticaForm &finestra);
void RegistraComandiImportazione(TPraticaForm &finestra);
