#pragma once

#include "store/tablelayout.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <optional>

class DataSource;
class QGroupBox;
class QPushButton;
class QTableView;
class QWidget;
class RegistroElementi;
class ClientDataSet;
class TPraticaForm;

// The kind of editor a field gets on a page.
// Indice: a drop-down list whose field holds the chosen item's position.
// Totale: a read-only figure the page's opening computes, bound to no field.
enum class TipoEditore { Testo, Numero, Memo, Data, Spunta, Elenco, ElencoLibero, Indice, Lookup, Totale };

// What a button of a page runs, on the window it is in.
using GestorePagina = void (*)(TPraticaForm &);

// A button inside an editor: the ellipsis that opens the editor's dialog, or another (a clear button).
struct PulsanteEditore {
    QString suggerimento = {};
    GestorePagina esegui = nullptr;
    QStyle::StandardPixmap icona = QStyle::SP_FileDialogContentsView;
};

// One editor of a group: the field, its label, its kind. The item (label with editor) is named
// "dxLayoutControl" + table + "Item" + field, or + voce, or elemento; the editor "cxDB" + table + field, or
// nomeEditore.
struct DefinizioneEditore {
    QString campo = {};
    QString etichetta = {};
    TipoEditore tipo = TipoEditore::Testo;
    QStringList voci = {}; // items of a drop-down list
    int colonne = 1; // grid columns spanned
    QString elemento = {};
    // Lookup editors: list data source, key and list field.
    DataSource *sorgenteElenco = nullptr;
    QString campoChiave = {};
    QString campoElenco = {};
    // The editor's own element name, for rules that address the editor rather than its item.
    QString nomeEditore = {};
    // The item's name after "Item" where it is not the field.
    QString voce = {};
    // Lookup editors of a document page: the window's data source of the list.
    QString elencoDa = {};
    // The exit command of the shared field behaviours.
    QString comando = {};
    // Its buttons, left to right; the first is named after the editor + "Button", the next + "Button2" ...
    QList<PulsanteEditore> pulsanti = {};
    // Shown, never typed, and passed by Tab.
    bool solaLettura = false;
    // A second element name of the editor.
    QString alias = {};
    // Long texts: the name of the text editor dialog's entry that the item's "Modifica avanzata" button opens.
    QString testoLungo = {};
    // Drop-down lists whose items depend on the current row: read each time the list opens.
    QStringList (*vociAlMomento)(TPraticaForm &) = nullptr;
    // A click on the item's label runs this.
    GestorePagina clicEtichetta = nullptr;
};

// One column of a grid.
struct ColonnaGriglia {
    QString campo;
    QString titolo;
    int larghezza = 0;
    // The column's element name suffix when it differs from the field (two columns on one field).
    QString nome = {};
    // A text composed from the row drawn in place of the field's (the dataset at that row, the field's text).
    QString (*testo)(const ClientDataSet &, const QString &) = nullptr;
    // Cells painted apart where this is true of their row (the dataset at that row).
    bool (*evidenziata)(const ClientDataSet &) = nullptr;
};

// A push button of a group: a click runs esegui; menu gives it a drop-down menu of its own instead.
struct DefinizionePulsante {
    QString nome;
    QString testo;
    QString suggerimento = {};
    GestorePagina esegui = nullptr;
    void (*menu)(TPraticaForm &, QPushButton &) = nullptr;
    bool abilitato = true;
};

// A text of a group that no field holds: a calculation, a warning, a reference.
struct DefinizioneEtichetta {
    QString nome = {};
    QString testo = {};
    enum class Ruolo { Testo, Calcolo, Avviso, Immagine } ruolo = Ruolo::Testo;
    bool visibile = true;
};

class CostruttorePagina;

// One group of a page, laid out top to bottom: its tab bar, its grid, a widget of its own shape, its editors on
// colonne label/editor pairs per row, its texts, its buttons, its groups. A group without frame (riquadro
// false) is a plain element.
struct DefinizioneGruppo {
    QString nome = {};
    QString titolo = {};
    // The table of its grid and editors; the page's when not given.
    std::optional<DocTable> tabella = {};
    QList<QPair<QString, QString>> schede = {}; // sub-tabs: element name, title
    void (*schedaCambiata)(TPraticaForm &, int) = nullptr;
    QString griglia = {};
    QList<ColonnaGriglia> colonneGriglia = {};
    int altezzaGriglia = 0;
    QWidget *(*fabbrica)(TPraticaForm &, CostruttorePagina &) = nullptr;
    QList<DefinizioneEditore> editori = {};
    int colonne = 2;
    QList<DefinizioneEtichetta> etichette = {};
    QList<DefinizionePulsante> pulsanti = {};
    bool pulsantiADestra = false;
    // The attachments of the table's current row, with the scan and Documents-folder controls.
    QString allegati = {};
    QList<DefinizioneGruppo> gruppi = {};
    bool riquadro = true;
    int estensione = 0; // stretch among the page's groups
};

// One page of the window: its element, title, table, the tree nodes that open it, its groups. collega wires
// what no row says (signals between widgets of the page).
struct DefinizionePagina {
    QString nome;
    QString titolo;
    DocTable tabella;
    QList<int> nodi = {};
    // The page's layout control, an element naming the page.
    QString layout = {};
    // The title bar as an element, for rules that recaption it.
    QString elementoTitolo = {};
    QList<DefinizioneGruppo> gruppi = {};
    void (*collega)(TPraticaForm &, QWidget &) = nullptr;
};

// The window's data source name of a table.
QString SorgenteTabella(DocTable tabella);
// The item of a field's editor on the table's page, when its row names it no other way.
QString NomeVoce(DocTable tabella, const QString &cCampo);
// The button nIndice (from 0) inside an editor.
QString NomePulsanteEditore(const QString &cEditore, int nIndice);
// The group of a section page that holds the detail of the current row.
QString NomeGruppoDettaglio(DocTable tabella);

// Builds the groups, editors and grids of pages, declaring each element in the registry under its name so the
// layout rules can reach it. On a document window it builds whole pages from their declarations.
class CostruttorePagina {
public:
    // Groups and grids over one data source (the archive forms).
    CostruttorePagina(RegistroElementi &elementi, DataSource *sorgente, const QString &cTabella);
    // Pages of a document window.
    explicit CostruttorePagina(TPraticaForm &finestra);

    QWidget *pagina(const DefinizionePagina &definizione);
    QWidget *gruppo(const DefinizioneGruppo &definizione, DocTable tabella);

    // A titled group of editors laid out on nColonne label/editor pairs per row.
    QGroupBox *gruppo(
        const QString &cNome, const QString &cTitolo, const QList<DefinizioneEditore> &editori, int nColonne = 2);
    // A grid over the data source with the columns given, in that order.
    QTableView *griglia(const QString &cNome, const QList<ColonnaGriglia> &colonne, bool lModificabile = true);
    QTableView *griglia(DocTable tabella, const QString &cNome, const QList<ColonnaGriglia> &colonne);
    // One editor bound to the field, declared under its element name.
    QWidget *editore(const DefinizioneEditore &definizione, QWidget *parent);

    TPraticaForm *finestra() const { return m_finestra; }
    RegistroElementi &elementi() const { return m_elementi; }

private:
    void usaTabella(DocTable tabella);
    void aggiungiEditori(QWidget *gruppo, const QList<DefinizioneEditore> &editori, int nColonne);
    QWidget *pulsante(const DefinizionePulsante &definizione);

    TPraticaForm *m_finestra = nullptr;
    RegistroElementi &m_elementi;
    DataSource *m_sorgente;
    QString m_tabella;
    QString m_pagina;
};
