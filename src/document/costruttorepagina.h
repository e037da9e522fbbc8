#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DataSource;
class QGridLayout;
class QGroupBox;
class QTableView;
class QWidget;
class RegistroElementi;

// The kind of editor a field gets on a page.
// Indice: a drop-down list whose field holds the chosen item's position.
enum class TipoEditore { Testo, Numero, Memo, Data, Spunta, Elenco, ElencoLibero, Indice, Lookup };

// One editor of a detail group: the field, its label, its kind; the element name defaults to
// "dxLayoutControl" + table + "Item" + field.
struct DefinizioneEditore {
    QString campo;
    QString etichetta;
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
};

// One column of a section grid.
struct ColonnaGriglia {
    QString campo;
    QString titolo;
    int larghezza = 0;
    // The column's element name suffix when it differs from the field (two columns on one field).
    QString nome = {};
};

// Builds the groups, editors and grids of a page bound to one data source, declaring each element in the
// window's registry under its name so the layout rules can reach it.
class CostruttorePagina {
public:
    CostruttorePagina(RegistroElementi &elementi, DataSource *sorgente, const QString &cTabella);

    // A titled group of editors laid out on nColonne label/editor pairs per row.
    QGroupBox *gruppo(
        const QString &cNome, const QString &cTitolo, const QList<DefinizioneEditore> &editori, int nColonne = 2);
    // Adds editors to an existing group's grid, after its rows.
    void aggiungiEditori(QGroupBox *gruppo, const QList<DefinizioneEditore> &editori, int nColonne = 2);
    // A grid over the data source with the columns given, in that order.
    QTableView *griglia(const QString &cNome, const QList<ColonnaGriglia> &colonne, bool lModificabile = true);
    // One editor bound to the field, declared under its element name.
    QWidget *editore(const DefinizioneEditore &definizione, QWidget *parent);

    DataSource *sorgente() const { return m_sorgente; }
    const QString &tabella() const { return m_tabella; }

private:
    RegistroElementi &m_elementi;
    DataSource *m_sorgente;
    QString m_tabella;
};
