#pragma once

class TPraticaForm;

// The document window's rename, archive, mirror, grid-switch, parcel and copy commands: 22 "Rinomina ...",
// 23 "Inserisci in archivio", 42 "Associa", 50 "Aggiorna collegamenti ad altro immobile", 46 "Modalità editing",
// 48 the construction-cost switch, 44 and 45 the parcels moved, 47 "Riordina mappali", 49 "Appendi da altro
// immobile ...", 32 the copy from another document and 40 that of comparables.
void RegistraComandiImmobili(TPraticaForm &finestra);

void ComandoRinomina(TPraticaForm &finestra);
void ComandoInserisciInArchivio(TPraticaForm &finestra);
void ComandoAssocia(TPraticaForm &finestra);
void ComandoModalitaEditing(TPraticaForm &finestra, bool lEditing);
void ComandoSpostaParticelle(TPraticaForm &finestra, bool lNuovo);
void ComandoRiordinaParticelle(TPraticaForm &finestra);
void ComandoAppendiDaAltroImmobile(TPraticaForm &finestra);
void ComandoCopiaDaAltraPratica(TPraticaForm &finestra);
// 40: the focused property's comparables replaced by those chosen from another document.
void ComandoCopiaComparabiliDaPratica(TPraticaForm &finestra);
