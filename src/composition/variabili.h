#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class ClientDataSet;
struct TabelleComposizione;

// The placeholder language of the report texts: "$NOME$" (ordinary), "~$NOME$" (lot) and "$CHIAVE#IMMOBILI$"
// (agreement with the number of properties). Names this file does not list stay in the text as written.

// What an agreement placeholder of an unknown key, and a placeholder that never settles, become.
inline constexpr const char *kErroreVariabile = "#ERRORE#";
// Passes of one substitution; a text that still changes after them holds a value that names itself.
inline constexpr int kMassimoPassate = 8;

// "\'80" "€", "\'85" "…", "\tab" two blanks, "\rquote " and "\lquote " "'".
QString ConvertiEscapeRTF(const QString &cTesto);

// The lot texts of the court report, written by the lot chapter's routines.
class TestiLotto {
public:
    virtual ~TestiLotto() = default;
    // cNome is a lot placeholder without its "~" ("$SPESE-LOTTI$"). With lRTF the text marks its own RTF codes
    // with CodiceRTF: everything else in it is text.
    virtual QString TestoLotto(const QString &cNome, qint64 nIDLotto, bool lRTF) const = 0;
};

// The lot placeholders in the order they are tried, each with its "~".
const QStringList &VariabiliLotto();
// The ordinary placeholders in the order they are tried.
const QStringList &VariabiliOrdinarie();

// The substitution of one composition: the document, the agreement table CONIUGAZIONI (CHIAVE,
// SINGOLAREMASCHILE, PLURALEMASCHILE), the photograph detail of the print settings and the lot texts.
class SostituzioneVariabili {
public:
    SostituzioneVariabili(const TabelleComposizione &tabelle, ClientDataSet &coniugazioni, bool lDettaglioDocFoto,
        const TestiLotto *testiLotto = nullptr);

    // Every ordinary and agreement placeholder replaced and the escapes converted, pass after pass until one
    // changes nothing. After kMassimoPassate passes (or when the text keeps growing) every listed placeholder
    // still in it becomes "#ERRORE#".
    QString SostituisciVariabili(const QString &cTesto, bool lRTF) const;
    // The lot placeholders for one lot, the escapes, then SostituisciVariabili (an empty text stays empty).
    QString SostituisciVariabiliLotto(qint64 nIDLotto, const QString &cTesto, bool lRTF) const;

private:
    QString passata(const QString &cTesto, bool lRTF) const;
    QString concordanze(QString testo) const;
    QString valore(int nVariabile, const QString &testo, bool lRTF) const;

    const TabelleComposizione &m_tabelle;
    ClientDataSet &m_coniugazioni;
    bool m_lDettaglioDocFoto;
    const TestiLotto *m_testiLotto;
};

// Loads CONIUGAZIONI.CDS of the system folder with its PrimaryIndex "CHIAVE;IDUNICO".
void ApriConiugazioni(ClientDataSet &coniugazioni, const QString &cSystemPath);

// The title variables of a front-page line ($TIPOSTIMA$ ... $SOGGETTI-ESECUZIONE$): one pass, no escapes.
// lAllegati for the front page of the attachments volume.
QString SostituisciVariabiliTitolo(const TabelleComposizione &t, const QString &cTesto, bool lAllegati);

// One item of an editor's variables menu.
struct VoceMenuVariabili {
    bool lIntestazione; // a heading of a group, not a variable
    QString cNome; // the text inserted (the heading's caption)
    QString cDescrizione; // RTF tooltip
};
// The rows of VARIABILI.CDS of the system folder for an editor: TIPO "11" or cTipo ("01" report texts,
// "10" base texts), by ORDINE and IDUNICO. A missing or unreadable file raises the engine's error.
std::vector<VoceMenuVariabili> VociMenuVariabili(const QString &cSystemPath, const QString &cTipo);
