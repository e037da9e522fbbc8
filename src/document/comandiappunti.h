#pragma once

class TPraticaForm;

// The clipboard commands of the document window: 1 "Taglia", 2 "Copia" and 3 "Incolla". With the focus in a
// text editor they cut, copy and paste its text; otherwise they copy and paste whole rows of the subjects page
// (through the main window's subjects clipboard) and of the section pages (through its section clipboard).
void RegistraComandiAppunti(TPraticaForm &finestra);

// ActionAppuntiExecute: nAzione is the command run (1, 2 or 3).
void ComandoAppunti(TPraticaForm &finestra, int nAzione);
