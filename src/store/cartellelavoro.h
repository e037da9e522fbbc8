#pragma once

#include <QString>

// The working folders that this program created in this run: only those are ever deleted when their
// document window goes.

// Records a working folder just created (by its canonical path).
void RegistraCartellaLavoro(const QString &cCartella);

// True when cCartella is a numbered child of the temporary folder, not a link, and created by this program.
bool CartellaLavoroEliminabile(const QString &cCartella, const QString &cTempPath);

// This running program's scratch folder in the temporary folder: "programma-" and a random suffix, created
// atomically with permissions 0700. Throws ValtorError when it cannot be created.
QString CreaCartellaProgramma(const QString &cTempPath);
// Deletes that folder with everything in it, when it is the one this run created there; false otherwise.
bool EliminaCartellaProgramma(const QString &cCartella, const QString &cTempPath);

// Deletes the working folder with everything in it when CartellaLavoroEliminabile allows it; returns false
// (and deletes nothing) otherwise.
bool EliminaCartellaLavoro(const QString &cCartella, const QString &cTempPath);
