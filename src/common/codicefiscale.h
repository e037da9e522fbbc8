#pragma once

#include <QObject>
#include <QString>

class ClientDataSet;

// The Italian fiscal code of a natural person: computed from surname, first name, sex, date and place of
// birth, and its control character checked. The place of birth is found by name in a municipalities table
// (fields COMUNE and CODICE) that the component does not own. A code with missing parts carries blanks in
// them and a blank control character, so it is never 16 characters long once trimmed.
class TCodiceFiscale : public QObject {
    Q_OBJECT
public:
    explicit TCodiceFiscale(QObject *owner = nullptr);

    const QString &Cognome() const { return m_cognome; }
    void SetCognome(const QString &valore);
    const QString &Nome() const { return m_nome; }
    void SetNome(const QString &valore);
    const QString &LuogodiNascita() const { return m_luogodiNascita; }
    void SetLuogodiNascita(const QString &valore);
    // Written in the short date form of the locale; a text that is not a date shows "Data non valida" and
    // empties the value.
    const QString &DatadiNascita() const { return m_datadiNascita; }
    void SetDatadiNascita(const QString &valore);
    // "MASCHILE" or "FEMMINILE" in any case; anything else gives no sex.
    const QString &Sesso() const { return m_sesso; }
    void SetSesso(const QString &valore);
    const QString &CodiceFiscale() const { return m_codiceFiscale; }
    void SetCodiceFiscale(const QString &valore);
    // Not owned; the search moves its cursor.
    ClientDataSet *DataSetCOMUNI() const { return m_dataSetCOMUNI; }
    void SetDataSetCOMUNI(ClientDataSet *dataSet) { m_dataSetCOMUNI = dataSet; }
    const QString &Versione() const { return m_versione; }
    void SetVersione(const QString &) { }
    // The municipality code found by the last Calcola; four blanks when none.
    const QString &CodiceComune() const { return m_codiceComune; }
    // The result of the last Verifica.
    bool Valido() const { return m_valido; }

    // Computes the code, stores it in CodiceFiscale and returns it; surname and first name are stored back
    // in capitals without leading blanks.
    QString Calcola();
    QString Calcola(QString &codice);
    // Valido becomes true when CodiceFiscale has at least 16 characters and the sixteenth is the control
    // character of the first fifteen.
    void Verifica();

private:
    QString TrovaCodiceComune();

    QString m_cognome;
    QString m_nome;
    QString m_luogodiNascita;
    QString m_datadiNascita;
    QString m_sesso = QStringLiteral("Femminile");
    QString m_codiceFiscale;
    QString m_versione = QStringLiteral("1.08a");
    QString m_codiceComune = QStringLiteral("    ");
    ClientDataSet *m_dataSetCOMUNI = nullptr;
    bool m_valido = true;
};
