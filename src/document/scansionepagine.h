#pragma once

class ElencoAllegati;
class QWidget;
class RegistroElementi;
class TPraticaForm;

// Under a section page's attachment list: the "Apri Gestione Risorse" and "Scanner" buttons and the
// "Compressione immagine:" track bar.
// The scan is saved for the current row of the page active when the scanner's pages have arrived, at the
// quality of that page's track bar, and the page's list is refilled.
QWidget *ControlliScansione(TPraticaForm &finestra, ElencoAllegati &elenco, RegistroElementi &elementi);
